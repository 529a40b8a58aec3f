#include "util/json_reader.h"

#include <algorithm>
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

}  // namespace

JsonReading read_json(std::string_view text, size_t max_depth) {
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
