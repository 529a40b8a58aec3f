#pragma once
// Finding the graphics adapters once per process: names and driver versions
// from the video-controller query, memory sizes from the display-adapter
// class keys (Win32_VideoController's AdapterRAM stops at 4 GiB).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/system_info.h"
#include "platform/process_runner.h"
#include "platform/registry.h"

namespace qb {

struct AdapterMemoryEntry {
  std::string description;  // DriverDesc
  uint64_t memory_bytes = 0;  // never 0

  bool operator==(const AdapterMemoryEntry&) const = default;
};

// The adapters under the display-adapter class key that have a description
// and a non-zero memory size, in enumeration order. Unreadable keys and
// values are passed over.
std::vector<AdapterMemoryEntry> read_adapter_memory_entries(Registry& registry);

// "NVIDIA", "AMD", "Intel" or "Unknown", by keywords in the adapter name.
std::string gpu_vendor(std::string_view name);

// One record per element of the query's output, sized from `entries`; the
// single "Unknown GPU" record when the output lists none.
std::vector<GpuInfo> gpus_from_video_controllers(std::string_view output,
                                                 const std::vector<AdapterMemoryEntry>& entries);

// The record that stands in when no adapter could be found.
GpuInfo unknown_gpu();

// Runs the query and reads the registry. Never fails: a query that cannot
// run gives the "Unknown GPU" record without looking at the registry.
// `*ended_at_limit` (when given) is set when the query was ended at its limit.
std::vector<GpuInfo> detect_gpus(ProcessRunner& runner, Registry& registry, std::chrono::milliseconds time_limit,
                                 bool* ended_at_limit = nullptr);

}  // namespace qb
