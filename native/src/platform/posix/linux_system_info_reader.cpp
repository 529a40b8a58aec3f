#include "platform/posix/linux_system_info_reader.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "util/unicode_text.h"

namespace qb {

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::optional<std::pair<uint64_t, uint64_t>> volume_space(const std::string& path) {
  struct statvfs st;
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  return std::make_pair(static_cast<uint64_t>(st.f_blocks) * unit, static_cast<uint64_t>(st.f_bfree) * unit);
}

void LinuxSystemInfoReader::refresh_processors() {
  const auto times = parse_proc_stat(read_small_file(proc_ + "/stat"));
  const auto info = parse_cpuinfo(read_small_file(proc_ + "/cpuinfo"));
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ProcessorReading> readings(times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    if (i < last_times_.size()) readings[i].usage_percent = cpu_usage_percent(last_times_[i], times[i]);
    if (i < info.size()) {
      readings[i].brand = info[i].brand;
      readings[i].mhz = info[i].mhz;
    } else if (!info.empty()) {
      readings[i].brand = info.front().brand;
    }
  }
  last_times_ = times;
  processors_ = std::move(readings);
}

std::vector<ProcessorReading> LinuxSystemInfoReader::processors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return processors_;
}

uint32_t LinuxSystemInfoReader::logical_processor_count() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

void LinuxSystemInfoReader::refresh_memory() {
  const MemoryReading m = parse_meminfo(read_small_file(proc_ + "/meminfo"));
  std::lock_guard<std::mutex> lock(mutex_);
  memory_ = m;
}

MemoryReading LinuxSystemInfoReader::memory() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

std::vector<TemperatureSensor> LinuxSystemInfoReader::temperature_sensors() {
  std::vector<TemperatureSensor> out;
  std::error_code ec;
  std::vector<std::filesystem::path> zones;
  for (std::filesystem::directory_iterator it(sys_ + "/class/thermal", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind("thermal_zone", 0) == 0) zones.push_back(it->path());
  }
  std::sort(zones.begin(), zones.end());
  for (const auto& zone : zones) {
    const std::string label = trim_white_space_copy(read_small_file((zone / "type").string()));
    const std::string temp = trim_white_space_copy(read_small_file((zone / "temp").string()));
    if (temp.empty()) continue;
    char* end = nullptr;
    const long milli = std::strtol(temp.c_str(), &end, 10);
    if (end == temp.c_str()) continue;
    out.push_back({label, static_cast<float>(milli) / 1000.0f});
  }
  return out;
}

std::vector<VolumeReading> LinuxSystemInfoReader::volumes() {
  std::vector<VolumeReading> out;
  std::set<std::string> seen_devices;
  for (const auto& m : parse_mounts(read_small_file(proc_ + "/mounts"))) {
    if (!is_disk_file_system(m.fs_type) || !seen_devices.insert(m.device).second) continue;
    auto space = volume_space(m.mount_point);
    if (!space) continue;
    VolumeReading v;
    v.mount_point = m.mount_point;
    v.total_bytes = space->first;
    v.free_bytes = space->second;
    const std::string dev = std::filesystem::path(m.device).filename().string();
    std::string removable = trim_white_space_copy(read_small_file(sys_ + "/class/block/" + dev + "/removable"));
    if (removable.empty()) removable = trim_white_space_copy(read_small_file(sys_ + "/class/block/" + dev + "/../removable"));
    v.removable = removable == "1";
    out.push_back(std::move(v));
  }
  return out;
}

std::optional<std::string> LinuxSystemInfoReader::os_long_name() {
  return parse_os_release(read_small_file(etc_ + "/os-release")).pretty_name;
}

std::string LinuxSystemInfoReader::os_version() {
  return parse_os_release(read_small_file(etc_ + "/os-release")).version_id.value_or("");
}

std::optional<std::string> LinuxSystemInfoReader::kernel_version() {
  struct utsname u;
  if (::uname(&u) != 0) return std::nullopt;
  return std::string(u.release);
}

}  // namespace qb
