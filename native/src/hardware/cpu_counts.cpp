#include "hardware/cpu_counts.h"

#include <vector>

#include "hardware/hardware_scripts.h"
#include "hardware/number_text.h"
#include "util/unicode_text.h"
#include "windows_tools/tool_runner.h"

namespace qb {

CpuCounts cpu_counts_from_output(std::optional<std::string_view> output, uint32_t logical_processors) {
  if (output) {
    std::vector<uint64_t> numbers;
    std::string_view rest = *output;
    while (numbers.size() < 2) {
      const size_t nl = rest.find('\n');
      if (auto n = parse_u64(trim_white_space(rest.substr(0, nl)))) numbers.push_back(*n);
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    if (numbers.size() == 2) return {numbers[0], numbers[1]};
  }
  const uint64_t threads = logical_processors == 0 ? 4 : logical_processors;
  return {threads / 2, threads};
}

CpuCounts query_cpu_counts(ProcessRunner& runner, SystemInfoReader& reader, std::chrono::milliseconds time_limit,
                           bool* ended_at_limit) {
  const auto output = run_powershell_query(runner, hardware_scripts::kCpuCounts, time_limit, ended_at_limit);
  return cpu_counts_from_output(output ? std::optional<std::string_view>(*output) : std::nullopt,
                                reader.logical_processor_count());
}

}  // namespace qb
