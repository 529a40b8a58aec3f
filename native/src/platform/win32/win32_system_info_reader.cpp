#include "platform/win32/win32_system_info_reader.h"

#include "platform/win32/win32_util.h"

#include <powrprof.h>
#include <winternl.h>

#include "platform/registry_value_text.h"
#include "platform/windows_os_names.h"

namespace qb {
namespace {

// The layouts of SystemProcessorPerformanceInformation (8) and of
// ProcessorInformation (11) as the system fills them.
struct ProcessorPerformance {
  LARGE_INTEGER idle, kernel, user, dpc, interrupt;
  ULONG interrupt_count;
};

struct ProcessorPower {
  ULONG number, max_mhz, current_mhz, mhz_limit, max_idle_state, current_idle_state;
};

using NtQuerySystemInformationFn = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

std::vector<ProcessorPerformance> read_processor_times(uint32_t count) {
  static const auto query = reinterpret_cast<NtQuerySystemInformationFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<ProcessorPerformance> out(count);
  if (!query || count == 0) return {};
  ULONG returned = 0;
  if (query(8, out.data(), static_cast<ULONG>(out.size() * sizeof(ProcessorPerformance)), &returned) < 0) return {};
  out.resize(returned / sizeof(ProcessorPerformance));
  return out;
}

}  // namespace

uint32_t Win32SystemInfoReader::logical_processor_count() {
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

void Win32SystemInfoReader::refresh_processors() {
  const uint32_t count = logical_processor_count();
  const auto perf = read_processor_times(count);
  std::vector<ProcessorPower> power(count);
  const bool have_power =
      ::CallNtPowerInformation(ProcessorInformation, nullptr, 0, power.data(),
                               static_cast<ULONG>(power.size() * sizeof(ProcessorPower))) == 0;
  std::string brand;
  if (auto key = registry_->open_key(RegistryHive::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                     RegistryAccess::Read)) {
    if (auto v = (*key)->query_value("ProcessorNameString")) brand = registry_string_text(*v).value_or("");
  }

  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Times> now(perf.size());
  std::vector<ProcessorReading> readings(perf.size());
  for (size_t i = 0; i < perf.size(); ++i) {
    // Kernel time includes idle time.
    const uint64_t idle = static_cast<uint64_t>(perf[i].idle.QuadPart);
    const uint64_t total = static_cast<uint64_t>(perf[i].kernel.QuadPart) + static_cast<uint64_t>(perf[i].user.QuadPart);
    now[i] = {total > idle ? total - idle : 0, total};
    if (i < last_.size() && now[i].total > last_[i].total && now[i].busy >= last_[i].busy) {
      const double pct = static_cast<double>(now[i].busy - last_[i].busy) /
                         static_cast<double>(now[i].total - last_[i].total) * 100.0;
      readings[i].usage_percent = static_cast<float>(pct > 100.0 ? 100.0 : pct);
    }
    readings[i].brand = brand;
    readings[i].mhz = have_power && i < power.size() ? power[i].current_mhz : 0;
  }
  last_ = std::move(now);
  processors_ = std::move(readings);
}

std::vector<ProcessorReading> Win32SystemInfoReader::processors() {
  std::lock_guard<std::mutex> lock(mutex_);
  return processors_;
}

void Win32SystemInfoReader::refresh_memory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  memory_ = {status.ullTotalPhys, status.ullAvailPhys};
}

MemoryReading Win32SystemInfoReader::memory() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

std::vector<VolumeReading> Win32SystemInfoReader::volumes() {
  std::vector<VolumeReading> out;
  wchar_t drives[512];
  const DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(std::size(drives)), drives);
  if (n == 0 || n > std::size(drives)) return out;
  for (const wchar_t* root = drives; *root; root += wcslen(root) + 1) {
    const UINT type = ::GetDriveTypeW(root);
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
    ULARGE_INTEGER avail{}, total{}, free{};
    if (!::GetDiskFreeSpaceExW(root, &avail, &total, &free)) continue;
    out.push_back({win32::from_wide(root), type == DRIVE_REMOVABLE, total.QuadPart, free.QuadPart});
  }
  return out;
}

std::optional<std::string> Win32SystemInfoReader::os_long_name() {
  return windows_os_names(read_windows_version_values(*registry_)).long_name;
}

std::string Win32SystemInfoReader::os_version() {
  return windows_os_names(read_windows_version_values(*registry_)).version;
}

std::optional<std::string> Win32SystemInfoReader::kernel_version() {
  return windows_os_names(read_windows_version_values(*registry_)).kernel;
}

}  // namespace qb
