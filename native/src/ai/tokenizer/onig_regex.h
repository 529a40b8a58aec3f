#pragma once
// A compiled Oniguruma expression (UTF-8, Ruby syntax, as the tokenizer files
// are written for) and leftmost-first, non-overlapping search over a text.
// Compiled once at load; searching is safe from several threads because each
// search brings its own match region.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "util/function_ref.h"

namespace qb {

class OnigRegex {
 public:
  // Throws TokenizerError with Oniguruma's own message when the pattern does
  // not compile.
  explicit OnigRegex(std::string_view pattern);
  ~OnigRegex();
  OnigRegex(const OnigRegex&) = delete;
  OnigRegex& operator=(const OnigRegex&) = delete;

  // Hands the byte range of every match to `found`, in order, as the search
  // reaches it, so a long text's matches are never all held at once. An
  // empty match right at the end of the previous one is skipped so the walk
  // always moves forward. Throws TokenizerError when the engine gives up
  // (for example its retry limit).
  void for_each_match(std::string_view text, FunctionRef<void(std::size_t start, std::size_t end)> found) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qb
