#include "hardware/storage_devices.h"

#include <algorithm>

#include "util/unicode_text.h"

namespace qb {

std::string system_drive_text(Environment& environment) { return environment.variable("SystemDrive").value_or("C:"); }

std::vector<StorageDevice> storage_devices(const std::vector<VolumeReading>& volumes, const std::string& system_drive) {
  std::vector<StorageDevice> devices;
  for (const auto& v : volumes) {
    if (v.total_bytes == 0) continue;
    devices.push_back(StorageDevice{utf8_lossy(v.mount_point), v.removable ? "Removable" : "Fixed", v.total_bytes,
                                    used_bytes(v.total_bytes, v.free_bytes), v.free_bytes});
  }
  const std::string drive = to_lower_full(system_drive);
  auto on_system_drive = [&](const StorageDevice& d) { return to_lower_full(d.name).starts_with(drive); };
  std::stable_partition(devices.begin(), devices.end(), on_system_drive);
  return devices;
}

}  // namespace qb
