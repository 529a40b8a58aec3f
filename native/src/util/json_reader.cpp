#include "util/json_reader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qb {
namespace {

// Builds the document from the parser's events, as the parser's own builder
// does, except that an array or object deeper than the limit is counted
// through instead of built: the text is still read to its end, so a fault
// after the deep part is still reported as one.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(size_t max_depth) : max_depth_(max_depth) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(json::number_integer_t v) { return add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return add(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return add(v); }
  bool string(json::string_t& v) { return add(std::move(v)); }
  bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }
  bool key(json::string_t& k) {
    if (skipped_ == 0) key_ = std::move(k);
    return true;
  }
  bool start_object(std::size_t) { return open(json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    error_byte_ = position;
    return false;
  }

  // A fault the parser cannot see, found after it finished.
  void fail(std::string text, size_t byte) {
    error_ = std::move(text);
    error_byte_ = byte;
  }

  JsonReading finish(bool parsed) {
    JsonReading out;
    if (!parsed || !error_.empty()) {
      out.value = json(json::value_t::discarded);
      out.error = error_.empty() ? std::string("not valid JSON") : error_;
      out.error_byte = error_byte_;
      return out;
    }
    out.value = std::move(root_);
    out.too_deep = too_deep_;
    return out;
  }

 private:
  // Places `v` where the parser is: the root, the next array element or the
  // member named by the last key. Answers where it went.
  json* place(json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    json& member = parent[key_];
    member = std::move(v);
    return &member;
  }

  bool add(json v) {
    if (skipped_ == 0) place(std::move(v));
    return true;
  }

  bool open(json container) {
    if (skipped_ > 0 || open_.size() >= max_depth_) {
      // Left out: a null stands in its place and the caller is told.
      if (skipped_ == 0) place(nullptr);
      ++skipped_;
      too_deep_ = true;
      return true;
    }
    // Only the innermost open container grows, so pointers to the outer
    // ones stay valid.
    open_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      --skipped_;
    } else if (!open_.empty()) {
      open_.pop_back();
    }
    return true;
  }

  size_t max_depth_;
  json root_;
  std::vector<json*> open_;
  std::string key_;
  size_t skipped_ = 0;
  bool too_deep_ = false;
  std::string error_;
  size_t error_byte_ = 0;
};

// Whether `c` ends or starts a token on its own: a blank beside one of
// these parts no two tokens, and dropping it joins none.
bool stands_alone(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',' || c == '"';
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `text` without the blanks outside its strings, where dropping them leaves
// the same tokens in the same order: at either end and beside a bracket,
// brace, colon, comma or quote. A run of blanks between two other bytes
// (two numbers, "tr ue") is kept as one space, so a text that is not JSON
// stays not JSON. False when that would drop less than a quarter of the
// text, which is then read as it came.
bool drop_blanks(std::string_view text, std::string& tight) {
  tight.resize(text.size());
  char* const first = tight.data();
  char* out = first;
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in < end) {
    const char c = *in;
    if (c == '"') {
      // A string, copied through its closing quote as it stands.
      *out++ = *in++;
      while (in < end) {
        const char s = *in++;
        *out++ = s;
        if (s == '"') break;
        if (s == '\\' && in < end) *out++ = *in++;
      }
    } else if (is_blank(c)) {
      const char* next = in;
      while (next < end && is_blank(*next)) ++next;
      if (out != first && next != end && !stands_alone(out[-1]) && !stands_alone(*next)) *out++ = ' ';
      in = next;
    } else {
      *out++ = *in++;
    }
  }
  tight.resize(static_cast<size_t>(out - first));
  return tight.size() <= text.size() - text.size() / 4;
}

JsonReading read_tokens(std::string_view text, size_t max_depth) {
  BoundedBuilder builder(max_depth);
  const bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
  // The parser ends the text at its first NUL byte. A NUL cannot sit inside
  // a value the parser accepted (a string refuses raw control characters,
  // and anywhere else it would have cut the value short), so one found now
  // follows the value: what comes after it was never read.
  if (const size_t nul = text.find('\0'); parsed && nul != std::string_view::npos) {
    builder.fail("parse error at byte " + std::to_string(nul + 1) +
                     ": syntax error while parsing value - unexpected NUL byte; expected end of input",
                 nul + 1);
  }
  JsonReading out = builder.finish(parsed);
  // The reader counts the end of the text as one more byte read.
  out.error_byte = std::min(out.error_byte, text.size());
  return out;
}

}  // namespace

JsonReading read_json(std::string_view text, size_t max_depth) {
  // A pretty-printed text (the simulated machine's files) is mostly blanks,
  // which the reader takes a byte at a time; the same tokens without them
  // read as the same value in a fraction of the time. A text that does not
  // read is read again as it came, so that its fault and the byte it sits
  // at are told as they stand in the text.
  std::string tight;
  if (drop_blanks(text, tight)) {
    JsonReading out = read_tokens(tight, max_depth);
    if (out.error.empty()) return out;
  }
  return read_tokens(text, max_depth);
}

std::string json_too_deep_text(size_t max_depth) {
  return "JSON nested deeper than " + std::to_string(max_depth) + " levels";
}

Result<json> parse_json(std::string_view text, size_t max_depth) {
  JsonReading reading = read_json(text, max_depth);
  if (!reading.error.empty()) return Error(std::move(reading.error));
  if (reading.too_deep) return Error(json_too_deep_text(max_depth));
  return std::move(reading.value);
}

}  // namespace qb
