#pragma once
// The current user's recycle bin, measured and emptied through PowerShell.
// These runs judge the outcome themselves rather than by the shared rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process_runner.h"
#include "util/result.h"

namespace qb {

struct RecycleBinContents {
  uint32_t files = 0;
  uint64_t bytes = 0;
};

// What the bin holds. An error when PowerShell cannot start; a count or size
// that is not printed as a number reads 0 (a count beyond 32 bits reads the
// largest).
Result<RecycleBinContents> recycle_bin_contents(ProcessRunner& runner);

// The byte count PowerShell printed: a decimal number, perhaps with a
// fraction or an exponent ("1.5E+9"), truncated toward zero; negative and
// not-a-number give 0, 2^64 and above the largest count; other text 0.
uint64_t parse_recycle_bin_size(std::string_view printed);

// Empties the bin. None on success; otherwise the text for the errors list:
// the start failure, or the trimmed standard error (maybe empty) of a run
// that exited non-zero.
std::optional<std::string> empty_recycle_bin(ProcessRunner& runner);

}  // namespace qb
