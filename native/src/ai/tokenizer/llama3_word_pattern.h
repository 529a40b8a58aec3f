#pragma once
// The word-splitting pattern of the LLaMA 3 tokenizer files, matched by
// hand. Oniguruma spends most of its time on this pattern starting and
// unwinding its machine for every word; the pattern's alternatives only
// look at runs of a few character classes, so a direct walk finds the same
// matches for a fraction of the cost. The classes come from Oniguruma's own
// tables, so its Unicode version decides, as it would for the expression.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/function_ref.h"

namespace qb {

class OnigRegex;

class Llama3WordPattern {
 public:
  // The pattern exactly as the files write it; only this text is matched by
  // hand, anything else (even an equivalent spelling) goes to Oniguruma.
  static constexpr std::string_view kPattern =
      R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

  // Classes of a code point as the pattern's \p{L}, \p{N} and \s see them;
  // kLineBreak marks \r and \n, which are white space too.
  enum Class : std::uint8_t { kLetter = 1, kNumber = 2, kSpace = 4, kLineBreak = 8 };

  // Shared by every tokenizer; its table is built on first use (well under
  // a millisecond), so call it when loading, not on the first encode.
  static const Llama3WordPattern& get();

  // The bits of Class that hold for `cp`.
  std::uint8_t classes(char32_t cp) const;

  // Hands the byte range of every match of kPattern in `text` to `found`, in
  // order: exactly the matches Oniguruma finds. From the first match that
  // would read bytes that are not UTF-8 on, `fallback` (kPattern compiled
  // by Oniguruma) finds the rest, since what the expression makes of them
  // is Oniguruma's own affair.
  void for_each_match(std::string_view text, const OnigRegex& fallback,
                      FunctionRef<void(std::size_t start, std::size_t end)> found) const;

 private:
  Llama3WordPattern();
  // End of the match that starts at `at`, or kNeedsFallback.
  std::size_t match_end(std::string_view text, std::size_t at) const;

  struct UpperRange {
    char32_t first;
    char32_t last;
    std::uint8_t classes;
  };
  std::array<std::uint8_t, 0x10000> basic_plane_{};
  std::vector<UpperRange> upper_;  // sorted, for code points past the basic plane
};

}  // namespace qb
