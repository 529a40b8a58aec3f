#include "system/recycle_bin.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "system/cleanup_categories_data.h"
#include "util/text.h"
#include "util/unicode_text.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The forms a decimal floating-point number may take: sign, digits with an
// optional point, an optional exponent; also inf, infinity and nan.
bool is_decimal_number(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::string word = ascii_lower(text.substr(i));
  if (word == "inf" || word == "infinity" || word == "nan") return true;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

Result<ToolRun> run_powershell(ProcessRunner& runner, const char* script) {
  return run_windows_tool(runner, kPowerShell, powershell_args(script));
}

}  // namespace

uint64_t parse_recycle_bin_size(std::string_view printed) {
  const std::string text(trim_white_space(printed));
  if (!is_decimal_number(text)) return 0;
  const double value = std::strtod(text.c_str(), nullptr);
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(value);
}

Result<RecycleBinContents> recycle_bin_contents(ProcessRunner& runner) {
  auto ran = run_powershell(runner, cleanup_data::kRecycleBinContentsScript);
  if (!ran) return ran.error();
  const std::string_view output = ran->output;
  const size_t line_end = output.find('\n');
  const std::string_view count_line = output.substr(0, line_end);
  const std::string_view size_line = line_end == std::string_view::npos ? std::string_view() : output.substr(line_end + 1);
  const uint64_t count = parse_recycle_bin_size(count_line);
  RecycleBinContents contents;
  contents.files = count > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                 : static_cast<uint32_t>(count);
  contents.bytes = parse_recycle_bin_size(size_line);
  return contents;
}

std::optional<std::string> empty_recycle_bin(ProcessRunner& runner) {
  auto ran = run_powershell(runner, cleanup_data::kRecycleBinEmptyScript);
  if (!ran) return ran.error_text();
  // Judged by the exit code alone, like the action rule, but a silent
  // failure stays an empty text rather than the action rule's wording.
  if (ran->exit_code == 0) return std::nullopt;
  return trim_white_space_copy(ran->errors);
}

}  // namespace qb
