#include "ai/tokenizer/onig_regex.h"

// Otherwise oniguruma.h defines UChar as a macro, which would rename ICU's
// UChar in the files compiled after this one in the same batch.
#define ONIG_ESCAPE_UCHAR_COLLISION
#include <oniguruma.h>

#include <mutex>

#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

std::string onig_error_text(int code, OnigErrorInfo* info) {
  OnigUChar buffer[ONIG_MAX_ERROR_MESSAGE_LEN];
  const int n = info ? onig_error_code_to_str(buffer, code, info) : onig_error_code_to_str(buffer, code);
  return std::string(reinterpret_cast<const char*>(buffer), n > 0 ? static_cast<std::size_t>(n) : 0);
}

void initialise_oniguruma_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
    onig_initialize(encodings, 1);
  });
}

struct RegionDeleter {
  void operator()(OnigRegion* region) const { onig_region_free(region, 1); }
};

struct MatchParamDeleter {
  void operator()(OnigMatchParam* param) const { onig_free_match_param(param); }
};

// Patterns come from the tokenizer file, so one with catastrophic
// backtracking must end in an error instead of stalling the answer. The
// figures sit far above what the real word-splitting patterns use.
constexpr unsigned long kRetryLimitInMatch = 1'000'000;
constexpr unsigned long kRetryLimitInSearch = 20'000'000;

}  // namespace

struct OnigRegex::Impl {
  regex_t* regex = nullptr;
};

OnigRegex::OnigRegex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
  initialise_oniguruma_once();
  OnigErrorInfo info{};
  const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
  const int rc = onig_new(&impl_->regex, begin, begin + pattern.size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8,
                          ONIG_SYNTAX_RUBY, &info);
  if (rc != ONIG_NORMAL) {
    impl_->regex = nullptr;
    throw TokenizerError("invalid regular expression: " + onig_error_text(rc, &info));
  }
}

OnigRegex::~OnigRegex() {
  if (impl_ && impl_->regex) onig_free(impl_->regex);
}

void OnigRegex::for_each_match(std::string_view text, FunctionRef<void(std::size_t, std::size_t)> found) const {
  std::unique_ptr<OnigRegion, RegionDeleter> region(onig_region_new());
  std::unique_ptr<OnigMatchParam, MatchParamDeleter> param(onig_new_match_param());
  if (!region || !param) throw TokenizerError("out of memory for a regular expression search");
  onig_initialize_match_param(param.get());
  onig_set_retry_limit_in_match_of_match_param(param.get(), kRetryLimitInMatch);
  onig_set_retry_limit_in_search_of_match_param(param.get(), kRetryLimitInSearch);
  const auto* str = reinterpret_cast<const OnigUChar*>(text.data());
  const auto* end = str + text.size();
  std::size_t from = 0;
  bool have_last = false;
  std::size_t last_end = 0;
  while (from <= text.size()) {
    onig_region_clear(region.get());
    const int rc = onig_search_with_param(impl_->regex, str, end, str + from, end, region.get(), ONIG_OPTION_NONE,
                                          param.get());
    if (rc == ONIG_MISMATCH) break;
    if (rc < 0) throw TokenizerError("regular expression search failed: " + onig_error_text(rc, nullptr));
    const auto start = static_cast<std::size_t>(region->beg[0]);
    const auto stop = static_cast<std::size_t>(region->end[0]);
    if (start == stop && have_last && last_end == stop) {
      // Step over one character; never split one.
      if (from >= text.size()) break;
      const std::size_t n = utf8_char_length(text, from);
      from += n == 0 ? 1 : n;
      continue;
    }
    have_last = true;
    last_end = stop;
    from = stop;
    found(start, stop);
  }
}

}  // namespace qb
