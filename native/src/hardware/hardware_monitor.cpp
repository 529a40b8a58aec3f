#include "hardware/hardware_monitor.h"

#include "hardware/cpu_temperature.h"
#include "hardware/gpu_detection.h"
#include "hardware/motherboard_info.h"
#include "hardware/network_info.h"
#include "hardware/storage_devices.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/system_info_reader.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

constexpr const char* kUnknownCpuName = "Unknown CPU";

CpuInfo processor_figures(const std::vector<ProcessorReading>& processors) {
  CpuInfo cpu;
  cpu.name = processors.empty() ? std::string() : trim_white_space_copy(processors.front().brand);
  if (cpu.name.empty()) cpu.name = kUnknownCpuName;
  // The mean of the processors' own figures, not a total the reader keeps.
  float sum = 0;
  for (const auto& p : processors) sum += p.usage_percent;
  cpu.usage = sum / static_cast<float>(processors.empty() ? 1 : processors.size());
  if (!processors.empty()) cpu.clock_speed = static_cast<float>(processors.front().mhz) / 1000.0f;
  return cpu;
}

}  // namespace

HardwareMonitor::HardwareMonitor(std::shared_ptr<Machine> machine, HardwareMonitorOptions options)
    : machine_(std::move(machine)), options_(options), network_(std::make_shared<NetworkReading>(machine_)) {}

SystemInfo HardwareMonitor::collect_hardware_snapshot() {
  std::lock_guard collector(collector_mutex_);
  Machine& m = *machine_;
  SystemInfoReader& reader = *m.sysinfo;

  if (!collector_primed_) {
    // A fresh collector's first readings, taken when it is first used (most
    // runs of the program never ask for a snapshot): twice, as a freshly
    // created collector is read once more before use, the second refresh
    // leaving a baseline for the first sample.
    for (int i = 0; i < 2; ++i) {
      reader.refresh_processors();
      reader.refresh_memory();
    }
    collector_primed_ = true;
  }
  reader.refresh_processors();
  m.clock->sleep_for(kCpuSampleWindow);
  reader.refresh_processors();
  reader.refresh_memory();

  SystemInfo info;
  info.cpu = processor_figures(reader.processors());
  // A detection whose query ran out of time gives its fallback for this
  // snapshot only; a slow first start must not stand for the whole run.
  const CpuCounts counts = cpu_counts_.get_or_init([&](bool& keep) {
    bool ended_at_limit = false;
    CpuCounts found = query_cpu_counts(*m.processes, reader, options_.query_time_limit, &ended_at_limit);
    keep = !ended_at_limit;
    return found;
  });
  info.cpu.cores = counts.cores;
  info.cpu.threads = counts.threads;
  info.cpu.temperature = cpu_temperature();

  info.gpu = gpu_list_.get_or_init([&](bool& keep) {
    bool ended_at_limit = false;
    auto found = detect_gpus(*m.processes, *m.registry, options_.query_time_limit, &ended_at_limit);
    keep = !ended_at_limit;
    return found;
  });
  apply_gpu_live_data(info.gpu, gpu_live_data());

  const MemoryReading memory = reader.memory();
  info.memory = MemoryInfo{memory.total_bytes, used_bytes(memory.total_bytes, memory.available_bytes),
                           memory.available_bytes};

  info.storage = storage_devices(reader.volumes(), system_drive_text(*m.environment));

  info.os.name = reader.os_long_name().value_or("Windows");
  info.os.version = reader.os_version();
  info.os.build = reader.kernel_version().value_or("");
  info.os.architecture = "x86_64";

  info.motherboard = board_info_.get_or_init([&](bool&) { return read_motherboard_info(*m.registry); });
  // Brought up to date by snapshot_locked before it took the lock; read
  // here only for a monitor that never had a reading.
  info.network = network_->latest();
  return info;
}

int64_t HardwareMonitor::whole_seconds_since(TimePoint then) {
  return std::chrono::duration_cast<std::chrono::seconds>(machine_->clock->monotonic_now() - then).count();
}

std::optional<float> HardwareMonitor::cpu_temperature() {
  std::lock_guard lock(cpu_temperature_mutex_);
  if (cpu_temperature_ && whole_seconds_since(cpu_temperature_->first) < kCpuTemperatureCacheSeconds) {
    return cpu_temperature_->second;
  }
  auto reading = read_cpu_temperature(*machine_->processes, *machine_->sysinfo, options_.query_time_limit);
  cpu_temperature_.emplace(machine_->clock->monotonic_now(), reading);
  return reading;
}

GpuLiveData HardwareMonitor::gpu_live_data() {
  std::lock_guard lock(gpu_live_mutex_);
  if (gpu_live_ && whole_seconds_since(gpu_live_->first) <= kGpuLiveMaxAgeSeconds) return gpu_live_->second;
  auto live = read_gpu_live_data(*machine_->processes, options_.query_time_limit);
  gpu_live_.emplace(machine_->clock->monotonic_now(), live);
  return live;
}

void HardwareMonitor::start_monitoring() {
  std::lock_guard lock(monitoring_mutex_);
  monitoring_ = true;
}

void HardwareMonitor::stop_monitoring() {
  std::lock_guard lock(monitoring_mutex_);
  monitoring_ = false;
}

bool HardwareMonitor::is_monitoring() {
  std::lock_guard lock(monitoring_mutex_);
  return monitoring_;
}

Result<SystemInfo> snapshot_locked(const std::shared_ptr<PoisonMutex<HardwareMonitor>>& monitor) {
  std::shared_ptr<NetworkReading> network;
  {
    auto guard = monitor->lock();
    if (!guard) return guard.error();
    network = (*guard)->network_reading();
  }
  // The adapter query starts PowerShell: it runs with the lock free, so the
  // collection below finds the figures fresh and starts nothing for them.
  (void)network->current();
  auto guard = monitor->lock();
  if (!guard) return guard.error();
  return (*guard)->collect_hardware_snapshot();
}

Result<NetworkInfo> read_network_afresh(const std::shared_ptr<PoisonMutex<HardwareMonitor>>& monitor) {
  std::shared_ptr<NetworkReading> network;
  {
    auto guard = monitor->lock();
    if (!guard) return guard.error();
    network = (*guard)->network_reading();
  }
  return network->afresh();
}

void forget_network_reading(const std::shared_ptr<PoisonMutex<HardwareMonitor>>& monitor) {
  if (!monitor) return;
  std::shared_ptr<NetworkReading> network;
  {
    auto guard = monitor->lock();
    if (!guard) return;
    network = (*guard)->network_reading();
  }
  network->forget();
}

}  // namespace qb
