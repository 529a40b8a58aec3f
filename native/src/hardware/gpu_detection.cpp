#include "hardware/gpu_detection.h"

#include "hardware/hardware_scripts.h"
#include "platform/registry_value_text.h"
#include "util/unicode_text.h"
#include "windows_tools/json_list.h"
#include "windows_tools/tool_runner.h"
#include "util/text.h"

namespace qb {
namespace {

constexpr const char* kUnknownGpuName = "Unknown GPU";
constexpr const char* kUnknownVendor = "Unknown";

std::optional<uint64_t> read_memory_size(RegistryKey& key) {
  auto value = key.query_value(hardware_scripts::kAdapterMemorySizeValue);
  if (!value) return std::nullopt;
  const auto& d = value->data;
  if (value->type == reg_type::kQword && d.size() == 8) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | d[static_cast<size_t>(i)];
    return v;
  }
  // Older drivers write the size as a 32-bit value.
  if (value->type == reg_type::kDword && d.size() == 4) {
    return uint64_t{d[0]} | (uint64_t{d[1]} << 8) | (uint64_t{d[2]} << 16) | (uint64_t{d[3]} << 24);
  }
  if (value->type == reg_type::kDwordBigEndian && d.size() == 4) {
    return uint64_t{d[3]} | (uint64_t{d[2]} << 8) | (uint64_t{d[1]} << 16) | (uint64_t{d[0]} << 24);
  }
  return std::nullopt;
}


bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (auto p : parts) {
    if (contains(text, p)) return true;
  }
  return false;
}

uint64_t adapter_ram(const json& element) {
  if (!element.is_object()) return 0;
  auto it = element.find("AdapterRAM");
  if (it == element.end()) return 0;
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  if (it->is_number_integer() && it->get<int64_t>() >= 0) return static_cast<uint64_t>(it->get<int64_t>());
  return 0;
}

std::optional<std::string> string_member(const json& element, const char* name) {
  if (!element.is_object()) return std::nullopt;
  auto it = element.find(name);
  if (it == element.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::vector<AdapterMemoryEntry> read_adapter_memory_entries(Registry& registry) {
  std::vector<AdapterMemoryEntry> entries;
  const std::string class_key = hardware_scripts::kDisplayAdapterClassKey;
  auto root = registry.open_key(RegistryHive::LocalMachine, class_key, RegistryAccess::Read);
  if (!root) return entries;
  auto names = (*root)->sub_key_names();
  if (!names) return entries;
  for (const auto& name : *names) {
    auto key = registry.open_key(RegistryHive::LocalMachine, class_key + "\\" + name, RegistryAccess::Read);
    if (!key) continue;
    std::optional<std::string> description;
    if (auto v = (*key)->query_value(hardware_scripts::kAdapterDescriptionValue)) description = registry_string_text(*v);
    const auto size = read_memory_size(**key);
    if (description && size && *size != 0) entries.push_back({std::move(*description), *size});
  }
  return entries;
}

std::string gpu_vendor(std::string_view name) {
  const std::string lower = to_lower_full(name);
  if (contains_any(lower, {"nvidia", "geforce", "rtx", "gtx"})) return "NVIDIA";
  if (contains_any(lower, {"amd", "radeon"})) return "AMD";
  if (contains_any(lower, {"intel", "arc"})) return "Intel";
  return kUnknownVendor;
}

GpuInfo unknown_gpu() {
  GpuInfo gpu;
  gpu.name = kUnknownGpuName;
  gpu.vendor = kUnknownVendor;
  return gpu;
}

std::vector<GpuInfo> gpus_from_video_controllers(std::string_view output,
                                                 const std::vector<AdapterMemoryEntry>& entries) {
  std::vector<GpuInfo> gpus;
  for (const auto& element : parse_json_list(trim_white_space(output))) {
    GpuInfo gpu;
    gpu.name = string_member(element, "Name").value_or(kUnknownGpuName);
    gpu.vendor = gpu_vendor(gpu.name);
    const std::string lower_name = to_lower_full(gpu.name);
    bool sized = false;
    for (const auto& entry : entries) {
      const std::string lower_desc = to_lower_full(entry.description);
      if (contains(lower_name, lower_desc) || contains(lower_desc, lower_name)) {
        gpu.memory_total = entry.memory_bytes;
        sized = true;
        break;
      }
    }
    if (!sized) gpu.memory_total = adapter_ram(element);
    gpu.driver_version = string_member(element, "DriverVersion");
    gpus.push_back(std::move(gpu));
  }
  if (gpus.empty()) gpus.push_back(unknown_gpu());
  return gpus;
}

std::vector<GpuInfo> detect_gpus(ProcessRunner& runner, Registry& registry, std::chrono::milliseconds time_limit,
                                 bool* ended_at_limit) {
  auto output = run_powershell_query(runner, hardware_scripts::kVideoControllers, time_limit, ended_at_limit);
  if (!output) return {unknown_gpu()};
  return gpus_from_video_controllers(*output, read_adapter_memory_entries(registry));
}

}  // namespace qb
