#include "platform/sim/sim_system_info_reader.h"

#include "platform/posix/linux_system_info_reader.h"
#include "platform/registry_value_text.h"
#include "platform/sim/sim_machine.h"
#include "platform/windows_os_names.h"

namespace qb {
namespace {

uint64_t u64_member(const json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_number()) return 0;
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  if (it->is_number_integer()) return it->get<int64_t>() > 0 ? static_cast<uint64_t>(it->get<int64_t>()) : 0;
  const double d = it->get<double>();
  return d > 0 ? static_cast<uint64_t>(d) : 0;
}

}  // namespace

std::vector<ProcessorReading> SimSystemInfoReader::processors() {
  auto readings = live_->processors();
  std::optional<std::string> brand;
  uint64_t mhz = 0;
  auto key = registry_->open_key(RegistryHive::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                 RegistryAccess::Read);
  if (key) {
    if (auto v = (*key)->query_value("ProcessorNameString")) brand = registry_string_text(*v);
    if (auto v = (*key)->query_value("~MHz"); v && v->type == reg_type::kDword && v->data.size() == 4) {
      mhz = v->data[0] | (v->data[1] << 8) | (static_cast<uint64_t>(v->data[2]) << 16) |
            (static_cast<uint64_t>(v->data[3]) << 24);
    }
  }
  for (auto& r : readings) {
    if (brand) r.brand = *brand;
    if (r.mhz == 0) r.mhz = mhz;
  }
  return readings;
}

std::vector<TemperatureSensor> SimSystemInfoReader::temperature_sensors() {
  std::vector<TemperatureSensor> out;
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto it = doc.find("temperature_sensors");
    if (it == doc.end() || !it->is_array()) return;
    for (const auto& s : *it) {
      if (!s.is_object()) continue;
      auto c = s.find("celsius");
      out.push_back({s.value("label", std::string()), c != s.end() && c->is_number() ? c->get<float>() : 0.0f});
    }
  });
  return out;
}

std::vector<VolumeReading> SimSystemInfoReader::volumes() {
  std::vector<VolumeReading> out;
  if (auto space = volume_space(system_drive_.string())) {
    out.push_back({"C:\\", false, space->first, space->second});
  }
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto it = doc.find("extra_volumes");
    if (it == doc.end() || !it->is_array()) return;
    for (const auto& v : *it) {
      if (!v.is_object()) continue;
      out.push_back({v.value("mount_point", std::string()), v.value("removable", false), u64_member(v, "total_bytes"),
                     u64_member(v, "free_bytes")});
    }
  });
  return out;
}

std::optional<std::string> SimSystemInfoReader::os_long_name() {
  return windows_os_names(read_windows_version_values(*registry_)).long_name;
}

std::string SimSystemInfoReader::os_version() {
  return windows_os_names(read_windows_version_values(*registry_)).version;
}

std::optional<std::string> SimSystemInfoReader::kernel_version() {
  return windows_os_names(read_windows_version_values(*registry_)).kernel;
}

}  // namespace qb
