#pragma once
// Physical cores and logical processors, summed over all processor packages.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/process_runner.h"
#include "platform/system_info_reader.h"

namespace qb {

struct CpuCounts {
  uint64_t cores = 0;
  uint64_t threads = 0;

  bool operator==(const CpuCounts&) const = default;
};

// The first two lines of `output` that are whole numbers give cores and
// threads. Without two such lines (or without output) the estimate from the
// logical processor count is used: threads = n (4 when n is 0), cores half
// of that.
CpuCounts cpu_counts_from_output(std::optional<std::string_view> output, uint32_t logical_processors);

// Runs the processor query; never fails. `*ended_at_limit` (when given) is
// set when the query was ended at its limit and the answer is the fallback.
CpuCounts query_cpu_counts(ProcessRunner& runner, SystemInfoReader& reader, std::chrono::milliseconds time_limit,
                           bool* ended_at_limit = nullptr);

}  // namespace qb
