#include "shell/asset_request.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "util/text.h"

namespace qb {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]);
      int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

struct ContentTypeEntry {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ContentTypeEntry, 18> kContentTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
}};

// Vite names every file under /assets/ by a hash of its contents, so what
// is fetched under such a name never changes: a client may keep it for good.
// Everything else (the page shell above all) is asked about again each time.
constexpr std::string_view kHashedFolder = "/assets/";
constexpr std::string_view kKeepForGood = "public, max-age=31536000, immutable";
constexpr std::string_view kAskEachTime = "no-cache";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The weight of one Accept-Encoding element ("br;q=0.5"): 1 without one,
// nullopt when it is not a weight at all.
std::optional<bool> weight_above_zero(std::string_view params) {
  bool above_zero = true;
  while (!params.empty()) {
    const size_t semi = params.find(';');
    const std::string_view param = trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view{} : params.substr(semi + 1);
    if (param.size() < 2 || !equals_ignoring_case(param.substr(0, 2), "q=")) continue;
    const std::string_view value = param.substr(2);
    // qvalue = ( "0" [ "." 0*3DIGIT ] ) / ( "1" [ "." 0*3("0") ] )
    if (value.empty() || (value[0] != '0' && value[0] != '1') || value.size() > 5) return std::nullopt;
    if (value.size() > 1 && value[1] != '.') return std::nullopt;
    bool digits_zero = true;
    for (size_t i = 2; i < value.size(); ++i) {
      if (value[i] < '0' || value[i] > '9') return std::nullopt;
      if (value[i] != '0') {
        if (value[0] == '1') return std::nullopt;
        digits_zero = false;
      }
    }
    above_zero = value[0] == '1' || !digits_zero;
  }
  return above_zero;
}

constexpr std::array<std::string_view, 7> kWeekdays{"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and
// back; the usual era arithmetic, exact for every year.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

std::string content_type_for_path(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ext = name.substr(dot + 1);
  for (const auto& entry : kContentTypes) {
    if (entry.extension == ext) return std::string(entry.type);
  }
  return "text/html";
}

std::string html_security_policy(const std::string& csp, const std::vector<std::string>& script_hashes,
                                 const std::vector<std::string>& page_hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::string_view rest = csp;
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    auto words = split_words(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    if (words.empty()) continue;
    Directive d{words.front(), std::vector<std::string>(words.begin() + 1, words.end())};
    directives.push_back(std::move(d));
  }

  Directive* script_src = nullptr;
  for (auto& d : directives) {
    if (d.name == "script-src") script_src = &d;
  }
  if (!script_src) {
    directives.push_back(Directive{"script-src", {}});
    script_src = &directives.back();
  }
  bool has_self = false;
  for (const auto& s : script_src->sources) has_self = has_self || s == "'self'";
  if (!has_self) script_src->sources.push_back("'self'");
  script_src->sources.insert(script_src->sources.end(), script_hashes.begin(), script_hashes.end());
  script_src->sources.insert(script_src->sources.end(), page_hashes.begin(), page_hashes.end());

  std::string header;
  for (const auto& d : directives) {
    if (!header.empty()) header += "; ";
    header += d.name;
    for (const auto& s : d.sources) header += " " + s;
  }
  return header;
}

bool accepts_brotli(std::string_view accept_encoding) {
  std::optional<bool> named;
  bool any = false;
  while (!accept_encoding.empty()) {
    const size_t comma = accept_encoding.find(',');
    const std::string_view element = accept_encoding.substr(0, comma);
    accept_encoding = comma == std::string_view::npos ? std::string_view{} : accept_encoding.substr(comma + 1);
    const size_t semi = element.find(';');
    const std::string_view coding = trim(element.substr(0, semi));
    const std::optional<bool> weight =
        weight_above_zero(semi == std::string_view::npos ? std::string_view{} : element.substr(semi + 1));
    if (equals_ignoring_case(coding, "br")) {
      // A weight that cannot be read refuses: the plain bytes always work.
      named = named.value_or(true) && weight.value_or(false);
    } else if (coding == "*") {
      any = any || weight.value_or(false);
    }
  }
  return named.value_or(any);
}

bool entity_tag_matches(std::string_view if_none_match, std::string_view tag) {
  if (trim(if_none_match) == "*") return true;
  if (tag.size() >= 2 && tag.substr(0, 2) == "W/") tag.remove_prefix(2);
  std::string_view rest = if_none_match;
  while (!rest.empty()) {
    const char c = rest.front();
    if (c == ' ' || c == '\t' || c == ',') {
      rest.remove_prefix(1);
      continue;
    }
    if (rest.size() >= 2 && rest.substr(0, 2) == "W/") rest.remove_prefix(2);
    // A tag is quoted and may hold commas; anything unquoted ends the list.
    if (rest.empty() || rest.front() != '"') return false;
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (rest.substr(0, close + 1) == tag) return true;
    rest.remove_prefix(close + 1);
  }
  return false;
}

std::string http_date(std::int64_t unix_seconds) {
  const std::int64_t days = (unix_seconds >= 0 ? unix_seconds : unix_seconds - 86399) / 86400;
  const std::int64_t secs = unix_seconds - days * 86400;
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  const std::string_view weekday = kWeekdays[static_cast<size_t>(((days % 7) + 7) % 7)];
  char out[64];
  std::snprintf(out, sizeof out, "%.*s, %02u %.*s %04lld %02d:%02d:%02d GMT", static_cast<int>(weekday.size()),
                weekday.data(), d, static_cast<int>(kMonths[m - 1].size()), kMonths[m - 1].data(),
                static_cast<long long>(y), static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                static_cast<int>(secs % 60));
  return out;
}

std::optional<std::int64_t> parse_http_date(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": exactly 29 characters.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  auto number = [&](size_t at, size_t digits) -> std::optional<unsigned> {
    unsigned value = 0;
    for (size_t i = at; i < at + digits; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
  };
  const auto day = number(5, 2), year = number(12, 4), hour = number(17, 2), minute = number(20, 2),
             second = number(23, 2);
  if (!day || !year || !hour || !minute || !second) return std::nullopt;
  unsigned month = 0;
  for (unsigned i = 0; i < kMonths.size(); ++i) {
    if (text.substr(8, 3) == kMonths[i]) month = i + 1;
  }
  if (month == 0 || *day == 0 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const std::int64_t days = days_from_civil(*year, month, *day);
  // A day past the month's end (30 Feb) comes back as another date.
  std::int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  if (y != *year || m != month || d != *day) return std::nullopt;
  if (text.substr(0, 3) != kWeekdays[static_cast<size_t>(((days % 7) + 7) % 7)]) return std::nullopt;
  return days * 86400 + *hour * 3600 + *minute * 60 + std::min(*second, 59u);
}

const std::vector<std::pair<std::string, std::string>>& every_answer_fields() {
  static const std::vector<std::pair<std::string, std::string>> fields{
      // A browser must not guess another type (a served text read as a
      // script, say).
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
  };
  return fields;
}

AssetResponse handle_asset_request(const AppContext& context, std::string_view target) {
  AssetRequest request;
  request.target = target;
  return handle_asset_request(context, request);
}

AssetResponse handle_asset_request(const AppContext& context, const AssetRequest& request) {
  const std::string_view path = request.target;
  const size_t cut = path.find_first_of("?#");
  std::string_view trimmed = path.substr(0, cut);
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string key = percent_decode(trimmed);
  if (key.empty()) {
    key = "index.html";
  } else if (key.front() == '/') {
    key.erase(0, 1);
  }

  const std::array<std::string, 4> candidates{"/" + key, "/" + key + ".html", "/" + key + "/index.html",
                                              "/index.html"};
  const AssetTable& assets = context.assets;
  for (const auto& candidate : candidates) {
    if (!assets.decodes(candidate)) continue;  // absent or undecodable: try the next
    const bool html = ends_with(candidate, ".html");
    const bool added_to = html && !request.page_addition.empty();
    const bool encoded = request.accepts_brotli && !added_to;
    AssetResponse response;
    response.served_key = candidate;
    response.content_type = content_type_for_path(key);
    response.headers = every_answer_fields();
    if (html) {
      response.headers.emplace_back(
          "Content-Security-Policy",
          html_security_policy(context.csp, assets.script_hashes(), assets.page_hashes(candidate)));
    }
    const bool hashed = candidate.compare(0, kHashedFolder.size(), kHashedFolder) == 0;
    response.headers.emplace_back("Cache-Control", std::string(hashed ? kKeepForGood : kAskEachTime));
    // The brotli bytes and the plain ones are two forms of the file, and a
    // page with the host's addition is another again: each its own tag.
    std::string tag = "\"" + *assets.content_hash(candidate);
    if (added_to) tag += "-" + fnv1a_hex(request.page_addition).substr(0, 8);
    if (encoded) tag += "-br";
    tag += "\"";
    response.headers.emplace_back("ETag", tag);
    if (assets.changed_at() > 0) response.headers.emplace_back("Last-Modified", http_date(assets.changed_at()));
    response.headers.emplace_back("Vary", "Accept-Encoding");

    // If-None-Match decides when present; the date only without it.
    bool current = false;
    if (request.if_none_match) {
      current = entity_tag_matches(*request.if_none_match, tag);
    } else if (request.if_modified_since && assets.changed_at() > 0) {
      const auto since = parse_http_date(*request.if_modified_since);
      current = since && assets.changed_at() <= *since;
    }
    if (current) {
      response.status = 304;
      response.content_type.clear();
      return response;
    }
    if (encoded) {
      response.headers.emplace_back("Content-Encoding", "br");
      response.body = std::string(*assets.compressed(candidate));
      response.brotli = true;
    } else {
      if (request.share_decoded && !added_to) {
        response.shared_body = assets.decoded_shared(candidate);
        if (!response.shared_body) continue;
        return response;
      }
      const std::string* bytes = assets.decoded(candidate);
      if (!bytes) continue;
      response.body = *bytes;
    }
    return response;
  }

  // Only reachable when the front end was not built into the program.
  AssetResponse missing;
  missing.status = 404;
  missing.content_type = "text/plain";
  missing.body = "Not found";
  return missing;
}

}  // namespace qb
