#include "shell/http/http_request_reader.h"

namespace qb {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The characters of a method or a field name.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

HeadReading refused(int status, std::string text) {
  HeadReading r;
  r.state = HeadReading::State::refused;
  r.refusal = HttpRefusal{status, std::move(text)};
  return r;
}

// "METHOD SP target SP HTTP/1.x", nothing more.
std::optional<HttpRefusal> read_request_line(std::string_view line, HttpRequestHead& head) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    return HttpRefusal{400, "malformed request line"};
  }
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!is_token(method)) return HttpRefusal{400, "malformed request method"};
  if (target.empty()) return HttpRefusal{400, "malformed request target"};
  for (char c : target) {
    if (c < 0x21 || c > 0x7E) return HttpRefusal{400, "malformed request target"};
  }
  if (version == "HTTP/1.1") {
    head.minor_version = 1;
  } else if (version == "HTTP/1.0") {
    head.minor_version = 0;
  } else if (version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[5] >= '0' && version[5] <= '9' &&
             version[6] == '.' && version[7] >= '0' && version[7] <= '9') {
    return HttpRefusal{505, "only HTTP/1.0 and HTTP/1.1 are served"};
  } else {
    return HttpRefusal{400, "malformed request line"};
  }
  head.method = std::string(method);
  head.target = std::string(target);
  return std::nullopt;
}

std::optional<HttpRefusal> read_field_line(std::string_view line, HttpRequestHead& head) {
  // A continuation line (obsolete line folding) is refused rather than
  // joined: peers that disagree on folding disagree on what was sent.
  if (is_blank(line.front())) return HttpRefusal{400, "folded header field"};
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) {
    return HttpRefusal{400, "malformed header field"};
  }
  const std::string_view value = trim_blanks(line.substr(colon + 1));
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return HttpRefusal{400, "control character in a header field"};
  }
  head.fields.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return std::nullopt;
}

bool has_token_in_list(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (equals_ignoring_case(trim_blanks(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

size_t HttpRequestHead::count(std::string_view name) const {
  size_t n = 0;
  for (const auto& field : fields) n += equals_ignoring_case(field.first, name) ? 1 : 0;
  return n;
}

std::optional<std::string_view> HttpRequestHead::single(std::string_view name) const {
  std::optional<std::string_view> found;
  for (const auto& field : fields) {
    if (!equals_ignoring_case(field.first, name)) continue;
    if (found) return std::nullopt;
    found = field.second;
  }
  return found;
}

std::string_view HttpRequestHead::path() const {
  const std::string_view t = target;
  return t.substr(0, t.find('?'));
}

HeadReading read_request_head(std::string_view received, const HttpLimits& limits) {
  HeadReading reading;
  size_t pos = 0;
  // A client may send an empty line between requests on one connection.
  while (pos < received.size() && (received[pos] == '\r' || received[pos] == '\n')) {
    if (received[pos] == '\r' && pos + 1 < received.size() && received[pos + 1] != '\n') {
      return refused(400, "stray carriage return");
    }
    ++pos;
  }
  bool first_line = true;
  for (;;) {
    const size_t newline = received.find('\n', pos);
    const size_t end = newline == std::string_view::npos ? received.size() : newline + 1;
    if (end > limits.max_head_bytes) {
      return first_line ? refused(414, "request line too long") : refused(431, "request head too large");
    }
    if (newline == std::string_view::npos) return reading;  // incomplete
    std::string_view line = received.substr(pos, newline - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos) return refused(400, "stray carriage return");
    pos = end;
    if (first_line) {
      if (auto refusal = read_request_line(line, reading.head)) return refused(refusal->status, refusal->text);
      first_line = false;
      continue;
    }
    if (line.empty()) {
      reading.state = HeadReading::State::complete;
      reading.head_bytes = pos;
      return reading;
    }
    if (reading.head.fields.size() >= limits.max_header_fields) return refused(431, "too many header fields");
    if (auto refusal = read_field_line(line, reading.head)) return refused(refusal->status, refusal->text);
  }
}

BodyFraming request_body_framing(const HttpRequestHead& head, const HttpLimits& limits) {
  BodyFraming framing;
  if (head.count("Transfer-Encoding") != 0) {
    framing.refusal = HttpRefusal{411, "request bodies need a Content-Length; transfer codings are not accepted"};
    return framing;
  }
  if (head.count("Content-Length") == 0) return framing;
  const std::optional<std::string_view> text = head.single("Content-Length");
  if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string_view::npos) {
    framing.refusal = HttpRefusal{400, "malformed Content-Length"};
    return framing;
  }
  const std::string too_large = "request body larger than " + std::to_string(limits.max_body_bytes) + " bytes";
  // Eighteen digits cannot overflow, and more are beyond any limit.
  if (text->size() > 18) {
    framing.refusal = HttpRefusal{413, too_large};
    return framing;
  }
  size_t length = 0;
  for (char c : *text) length = length * 10 + static_cast<size_t>(c - '0');
  if (length > limits.max_body_bytes) {
    framing.refusal = HttpRefusal{413, too_large};
    return framing;
  }
  framing.length = length;
  return framing;
}

bool request_keeps_alive(const HttpRequestHead& head) {
  if (head.minor_version == 0) return false;
  for (const auto& field : head.fields) {
    if (equals_ignoring_case(field.first, "Connection") && has_token_in_list(field.second, "close")) return false;
  }
  return true;
}

bool request_expects_continue(const HttpRequestHead& head) {
  const auto expect = head.single("Expect");
  return head.minor_version == 1 && expect && equals_ignoring_case(*expect, "100-continue");
}

std::string_view http_reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

}  // namespace qb
