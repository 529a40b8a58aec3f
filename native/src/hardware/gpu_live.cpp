#include "hardware/gpu_live.h"

#include <algorithm>
#include <limits>

#include "hardware/cpu_temperature.h"
#include "hardware/hardware_scripts.h"
#include "hardware/number_text.h"
#include "util/unicode_text.h"
#include "windows_tools/tool_runner.h"
#include "util/text.h"

namespace qb {
namespace {

constexpr uint64_t kBytesPerMiB = 1048576;

// NaN passes through: a usage nvidia-smi could not give stays visibly
// unknown rather than turning into a plausible number.
float clamp_percent(float value) {
  if (value < 0.0f) return 0.0f;
  if (value > 100.0f) return 100.0f;
  return value;
}

uint64_t mib_to_bytes(std::string_view field) {
  const uint64_t mib = parse_u64(field).value_or(0);
  if (mib > std::numeric_limits<uint64_t>::max() / kBytesPerMiB) return std::numeric_limits<uint64_t>::max();
  return mib * kBytesPerMiB;
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const size_t comma = line.find(',');
    fields.push_back(trim_white_space(line.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return fields;
}


}  // namespace

std::vector<GpuReading> parse_nvidia_smi_output(std::string_view output) {
  std::vector<GpuReading> readings;
  while (!output.empty()) {
    const size_t nl = output.find('\n');
    std::string_view line = output.substr(0, nl);
    output = nl == std::string_view::npos ? std::string_view() : output.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const auto fields = split_fields(line);
    if (fields.size() < 4) continue;
    GpuReading reading;
    reading.name = std::string(fields[0]);
    reading.usage = clamp_percent(parse_f32(fields[1]).value_or(0.0f));
    reading.memory_used = mib_to_bytes(fields[2]);
    if (auto t = parse_f32(fields[3]); t && *t >= kMinPlausibleCelsius && *t <= kMaxPlausibleCelsius) {
      reading.temperature = *t;
    }
    readings.push_back(std::move(reading));
  }
  return readings;
}

std::optional<float> parse_gpu_counter_output(std::string_view output) {
  auto sum = parse_f32(trim_white_space(output));
  if (!sum) return std::nullopt;
  return clamp_percent(*sum);
}

GpuLiveData read_gpu_live_data(ProcessRunner& runner, std::chrono::milliseconds time_limit) {
  GpuLiveData live;
  auto smi = run_query_tool(runner, hardware_scripts::kNvidiaSmi,
                                {hardware_scripts::kNvidiaSmiQuery, hardware_scripts::kNvidiaSmiFormat}, time_limit);
  if (smi && smi->exit_code == 0) live.readings = parse_nvidia_smi_output(smi->text);
  if (live.readings.empty()) {
    if (auto counter = run_powershell_query(runner, hardware_scripts::kGpu3dCounter, time_limit)) {
      live.fallback_usage = parse_gpu_counter_output(*counter);
    }
  }
  return live;
}

void apply_gpu_live_data(std::vector<GpuInfo>& gpus, const GpuLiveData& live) {
  std::stable_sort(gpus.begin(), gpus.end(),
                   [](const GpuInfo& a, const GpuInfo& b) { return a.memory_total > b.memory_total; });

  std::vector<std::string> reading_names;
  reading_names.reserve(live.readings.size());
  for (const auto& r : live.readings) reading_names.push_back(to_lower_full(r.name));

  for (size_t i = 0; i < gpus.size(); ++i) {
    GpuInfo& gpu = gpus[i];
    const std::string name = to_lower_full(gpu.name);
    const GpuReading* match = nullptr;
    for (size_t r = 0; r < live.readings.size() && !match; ++r) {
      const std::string& reading_name = reading_names[r];
      if (reading_name.empty()) continue;
      if (contains(name, reading_name) || contains(reading_name, name)) match = &live.readings[r];
    }
    if (match) {
      gpu.usage = match->usage;
      gpu.memory_used = match->memory_used;
      gpu.temperature = match->temperature;
    } else if (i == 0) {
      gpu.usage = live.fallback_usage.value_or(0.0f);
    }
  }
}

}  // namespace qb
