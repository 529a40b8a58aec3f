#pragma once
// The {"String": ...} / {"Regex": ...} pattern shared by the Replace
// normaliser, the Replace decoder and the Split pre-tokenizer.
#include <memory>
#include <string>
#include <string_view>

#include "ai/tokenizer/split_pattern.h"
#include "util/json_text.h"

namespace qb {

class Llama3WordPattern;

class TextPattern {
 public:
  // Throws TokenizerError naming `where` when the pattern object is malformed
  // or its expression does not compile.
  static TextPattern from_json(const json& pattern, std::string_view where);

  void for_each_segment(std::string_view text, SegmentSink sink) const;
  std::string replace_all(std::string_view text, std::string_view content) const;

 private:
  std::string literal_;
  std::shared_ptr<const OnigRegex> regex_;  // set for Regex patterns
  // Set when the expression is the LLaMA 3 word pattern, which is matched
  // by hand (regex_ still takes over text that is not UTF-8).
  const Llama3WordPattern* words_ = nullptr;
};

}  // namespace qb
