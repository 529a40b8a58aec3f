#include "ai/tokenizer/replace_pattern.h"

#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/llama3_word_pattern.h"
#include "ai/tokenizer/onig_regex.h"
#include "ai/tokenizer/tokenizer_error.h"

namespace qb {

TextPattern TextPattern::from_json(const json& pattern, std::string_view where) {
  const std::string what = std::string(where) + " pattern";
  if (!pattern.is_object() || pattern.size() != 1) {
    throw TokenizerError(what + " must be an object with \"String\" or \"Regex\"");
  }
  TextPattern out;
  if (const json* literal = json_fields::find(pattern, "String")) {
    out.literal_ = json_fields::as_string(*literal, what, tokenizer_limits::kMaxPatternBytes);
  } else if (const json* regex = json_fields::find(pattern, "Regex")) {
    const std::string& source = json_fields::as_string(*regex, what, tokenizer_limits::kMaxPatternBytes);
    try {
      out.regex_ = std::make_shared<const OnigRegex>(source);
      if (source == Llama3WordPattern::kPattern) out.words_ = &Llama3WordPattern::get();
    } catch (const TokenizerError& e) {
      throw TokenizerError(what + ": " + e.what());
    }
  } else {
    throw TokenizerError(what + " must be an object with \"String\" or \"Regex\"");
  }
  return out;
}

void TextPattern::for_each_segment(std::string_view text, SegmentSink sink) const {
  if (words_) {
    for_each_search_segment(text, [&](MatchSink found) { words_->for_each_match(text, *regex_, found); }, sink);
  } else if (regex_) {
    for_each_regex_segment(*regex_, text, sink);
  } else {
    for_each_literal_segment(literal_, text, sink);
  }
}

std::string TextPattern::replace_all(std::string_view text, std::string_view content) const {
  std::string out;
  out.reserve(text.size());
  // Straight through the text: a list of every match of a space in a long
  // text would take several times the text's own memory.
  for_each_segment(text, [&](const MatchSegment& s) {
    if (s.is_match) {
      out.append(content);
    } else {
      out.append(text.substr(s.start, s.end - s.start));
    }
    // A long replacement for a frequent match could otherwise grow the text
    // without bound.
    if (out.size() > tokenizer_limits::kMaxWorkingBytes) {
      throw TokenizerError("text grew beyond " + std::to_string(tokenizer_limits::kMaxWorkingBytes) +
                           " bytes while replacing");
    }
  });
  return out;
}

}  // namespace qb
