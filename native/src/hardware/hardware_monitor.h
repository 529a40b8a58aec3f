#pragma once
// The source of system readings: the system-information collector and the
// caches that let repeated snapshots reuse slow readings. Reached only under
// the `monitor` lock of AppState; its own locks are taken only while that
// lock is held, in the order collector, cpu temperature, gpu live.
//
// There is no background work: every reading is taken when a snapshot is
// asked for. The network figures keep their own schedule and lock
// (NetworkReading), and snapshot_locked reads them before it takes the
// monitor's lock.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "hardware/cpu_counts.h"
#include "hardware/gpu_live.h"
#include "hardware/hardware_scripts.h"
#include "hardware/network_info.h"
#include "hardware/once_cell.h"
#include "hardware/system_info.h"
#include "platform/machine.h"
#include "util/poison_mutex.h"
#include "util/result.h"

namespace qb {

inline constexpr std::chrono::milliseconds kCpuSampleWindow{500};
// A thermal-zone query costs a PowerShell start; its answer (or its absence)
// is reused while younger than this many whole seconds.
inline constexpr int64_t kCpuTemperatureCacheSeconds = 30;
// GPU readings are reused while at most this many whole seconds old.
inline constexpr int64_t kGpuLiveMaxAgeSeconds = 1;

struct HardwareMonitorOptions {
  // Limit for each external query run during a collection.
  std::chrono::milliseconds query_time_limit = kHardwareQueryTimeLimit;
};

class HardwareMonitor {
 public:
  // Reads nothing yet: the collector's first readings are taken by the
  // first snapshot. A machine without a system-information reader (bare
  // test bundles) is accepted; collecting on it is not.
  explicit HardwareMonitor(std::shared_ptr<Machine> machine, HardwareMonitorOptions options = {});

  // A fresh snapshot. Never fails: every query that fails falls back to its
  // default. Takes at least the CPU sample window on the machine's clock.
  // REQUIRES: the caller holds the monitor lock; the machine is complete.
  SystemInfo collect_hardware_snapshot();

  void start_monitoring();
  void stop_monitoring();
  bool is_monitoring();

  // The network figures' own reader; usable without the monitor lock.
  std::shared_ptr<NetworkReading> network_reading() const { return network_; }

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  std::optional<float> cpu_temperature();
  GpuLiveData gpu_live_data();
  int64_t whole_seconds_since(TimePoint then);

  std::shared_ptr<Machine> machine_;
  HardwareMonitorOptions options_;

  OnceCell<std::vector<GpuInfo>> gpu_list_;
  std::mutex cpu_temperature_mutex_;
  std::optional<std::pair<TimePoint, std::optional<float>>> cpu_temperature_;
  std::mutex collector_mutex_;
  bool collector_primed_ = false;  // guarded by collector_mutex_
  OnceCell<MotherboardInfo> board_info_;
  OnceCell<CpuCounts> cpu_counts_;
  std::mutex gpu_live_mutex_;
  std::optional<std::pair<TimePoint, GpuLiveData>> gpu_live_;
  std::mutex monitoring_mutex_;
  bool monitoring_ = false;
  std::shared_ptr<NetworkReading> network_;
};

// Brings the network figures up to date outside the monitor lock, then takes
// the lock and collects a snapshot; the poisoned-lock text when an earlier
// collection failed inside it. Meant for the blocking pool.
Result<SystemInfo> snapshot_locked(const std::shared_ptr<PoisonMutex<HardwareMonitor>>& monitor);

// Makes the next snapshot read the network afresh (NetworkReading::forget);
// nothing when the lock is poisoned.
void forget_network_reading(const std::shared_ptr<PoisonMutex<HardwareMonitor>>& monitor);

// Reads the network figures now (NetworkReading::afresh), outside the
// monitor lock; the poisoned-lock text when an earlier collection failed
// inside it. Meant for the blocking pool.
Result<NetworkInfo> read_network_afresh(const std::shared_ptr<PoisonMutex<HardwareMonitor>>& monitor);

}  // namespace qb
