// The hardware monitor: the processor sample, the caches on an injected
// clock, the once-per-process detections, fallbacks and the lock.
#include "hardware/hardware_monitor.h"

#include <gtest/gtest.h>

#include <future>

#include "hardware/gpu_detection.h"
#include "hardware/hardware_scripts.h"
#include "platform/posix/posix_process_runner.h"
#include "support/fake_system_info_reader.h"
#include "support/platform_fakes.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakeProcessRunner;
using test::FakeSystemInfoReader;

bool script_has(const ProcessRequest& r, const char* part) {
  return r.args.size() == 3 && r.args[2].find(part) != std::string::npos;
}

class HardwareMonitorTest : public ::testing::Test {
 protected:
  HardwareMonitorTest() {
    machine_->registry = sim_.machine().registry;
    machine_->environment = sim_.machine().environment;
    machine_->processes = runner_;
    machine_->sysinfo = reader_;
    machine_->clock = clock_;
    reader_->processor_list = {{10.0f, "AMD Ryzen 7 7800X3D 8-Core Processor", 4200},
                               {30.0f, "AMD Ryzen 7 7800X3D 8-Core Processor", 4100}};
    reader_->memory_figures = {32ULL << 30, 20ULL << 30};
    reader_->logical_count = 16;
    runner_->on("powershell", [this](const ProcessRequest& r) -> Result<ProcessOutput> {
      ++powershell_runs_[r.args.at(2)];
      for (const auto& [part, output] : powershell_answers_) {
        if (script_has(r, part.c_str())) return ProcessOutput{0, output, ""};
      }
      return ProcessOutput{0, "", ""};
    });
    runner_->on("nvidia-smi", [this](const ProcessRequest&) -> Result<ProcessOutput> {
      ++nvidia_smi_runs_;
      return ProcessOutput{0, nvidia_smi_output_, ""};
    });
  }

  HardwareMonitor& monitor() {
    if (!monitor_) monitor_ = std::make_unique<HardwareMonitor>(machine_, options_);
    return *monitor_;
  }
  SystemInfo snapshot() { return monitor().collect_hardware_snapshot(); }
  int runs_of(const char* script) { return powershell_runs_[script]; }

  test::SimTestMachine sim_;
  std::shared_ptr<Machine> machine_ = std::make_shared<Machine>();
  std::shared_ptr<FakeProcessRunner> runner_ = std::make_shared<FakeProcessRunner>();
  std::shared_ptr<FakeSystemInfoReader> reader_ = std::make_shared<FakeSystemInfoReader>();
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  HardwareMonitorOptions options_;
  std::unique_ptr<HardwareMonitor> monitor_;

  std::vector<std::pair<std::string, std::string>> powershell_answers_ = {
      {"Win32_VideoController", R"([{"Name":"NVIDIA GeForce RTX 4070","DriverVersion":"32.0.15.6094","AdapterRAM":4293918720}])"},
      {"Win32_Processor", "8\r\n16\r\n"},
      {"MSAcpi_ThermalZoneTemperature", "3010\r\n"},
  };
  std::string nvidia_smi_output_ = "NVIDIA GeForce RTX 4070, 35, 2048, 61\r\n";
  std::map<std::string, int> powershell_runs_;
  int nvidia_smi_runs_ = 0;
};

TEST_F(HardwareMonitorTest, SamplesProcessorsOverTheWindowOnTheInjectedClock) {
  monitor();
  EXPECT_EQ(reader_->processor_refreshes, 0);  // nothing read until a snapshot is asked for
  const SystemInfo info = snapshot();

  EXPECT_EQ(clock_->sleeps(), std::vector<std::chrono::milliseconds>{500ms});
  EXPECT_EQ(reader_->processor_refreshes, 4);  // the collector's first two, then the sample window's two
  snapshot();
  EXPECT_EQ(reader_->processor_refreshes, 6);
  EXPECT_EQ(info.cpu, (CpuInfo{"AMD Ryzen 7 7800X3D 8-Core Processor", 8, 16, 20.0f, 27.9f, 4.2f}));
  EXPECT_EQ(info.memory, (MemoryInfo{32ULL << 30, 12ULL << 30, 20ULL << 30}));
  EXPECT_EQ(info.os, (OsInfo{"Windows 11 Pro", "11 (22631)", "22631", "x86_64"}));
}

TEST_F(HardwareMonitorTest, ProcessorEdgeCases) {
  const struct {
    std::vector<ProcessorReading> processors;
    std::string name;
    float usage;
    std::optional<float> clock;
  } cases[] = {
      {{}, "Unknown CPU", 0.0f, std::nullopt},
      {{{50.0f, " \t ", 3600}}, "Unknown CPU", 50.0f, 3.6f},
      {{{100.0f, " Intel(R) Core(TM) i7 ", 3000}, {0.0f, "", 0}}, "Intel(R) Core(TM) i7", 50.0f, 3.0f},
  };
  for (const auto& c : cases) {
    reader_->processor_list = c.processors;
    const CpuInfo cpu = snapshot().cpu;
    EXPECT_EQ(cpu.name, c.name);
    EXPECT_EQ(cpu.usage, c.usage);
    EXPECT_EQ(cpu.clock_speed, c.clock);
  }
}

TEST_F(HardwareMonitorTest, MemoryAndOsFallbacks) {
  reader_->memory_figures = {8, 9};
  reader_->long_name.reset();
  reader_->kernel.reset();
  reader_->version = "0 ()";
  const SystemInfo info = snapshot();
  EXPECT_EQ(info.memory, (MemoryInfo{8, 0, 9}));
  EXPECT_EQ(info.os, (OsInfo{"Windows", "0 ()", "", "x86_64"}));
}

TEST_F(HardwareMonitorTest, TemperatureIsReusedForThirtyWholeSeconds) {
  EXPECT_EQ(snapshot().cpu.temperature, 27.9f);  // read at 0.5 s
  powershell_answers_[2].second = "2982\r\n";
  clock_->advance(29000ms);
  EXPECT_EQ(snapshot().cpu.temperature, 27.9f);  // 29.5 s old
  EXPECT_EQ(runs_of(hardware_scripts::kThermalZone), 1);
  EXPECT_EQ(snapshot().cpu.temperature, 25.1f);  // 30 s old
  EXPECT_EQ(runs_of(hardware_scripts::kThermalZone), 2);
}

TEST_F(HardwareMonitorTest, AMissingTemperatureIsRememberedLikeAReading) {
  powershell_answers_[2].second = "";
  reader_->sensors = {{"Motherboard", 38}};
  EXPECT_EQ(snapshot().cpu.temperature, std::nullopt);
  reader_->sensors = {{"CPU Package", 50}};
  clock_->advance(20000ms);
  EXPECT_EQ(snapshot().cpu.temperature, std::nullopt);
  EXPECT_EQ(runs_of(hardware_scripts::kThermalZone), 1);
  EXPECT_EQ(reader_->sensor_reads, 1);
  clock_->advance(10000ms);
  EXPECT_EQ(snapshot().cpu.temperature, 50.0f);
}

TEST_F(HardwareMonitorTest, GpuReadingsAreReusedUnderTwoSeconds) {
  SystemInfo first = snapshot();  // read at 0.5 s
  ASSERT_EQ(first.gpu.size(), 1u);
  EXPECT_EQ(first.gpu[0].usage, 35.0f);
  EXPECT_EQ(first.gpu[0].memory_used, 2147483648ULL);
  EXPECT_EQ(first.gpu[0].temperature, 61.0f);
  EXPECT_EQ(first.gpu[0].memory_total, 4293918720ULL);

  nvidia_smi_output_ = "NVIDIA GeForce RTX 4070, 90, 4096, 70\r\n";
  clock_->advance(1000ms);
  EXPECT_EQ(snapshot().gpu, first.gpu);  // 1.5 s old
  EXPECT_EQ(nvidia_smi_runs_, 1);
  EXPECT_EQ(snapshot().gpu[0].usage, 90.0f);  // 2 s old
  EXPECT_EQ(nvidia_smi_runs_, 2);
}

TEST_F(HardwareMonitorTest, AFailedGpuReadingIsRetriedAfterTwoSecondsOnly) {
  runner_->on("nvidia-smi", [this](const ProcessRequest&) -> Result<ProcessOutput> {
    ++nvidia_smi_runs_;
    return Error("The system cannot find the file specified. (os error 2)");
  });
  powershell_answers_.push_back({"GPU Engine", "180.5\r\n"});
  EXPECT_EQ(snapshot().gpu[0].usage, 100.0f);
  EXPECT_EQ(snapshot().gpu[0].usage, 100.0f);
  EXPECT_EQ(nvidia_smi_runs_, 1);
  EXPECT_EQ(runs_of(hardware_scripts::kGpu3dCounter), 1);
  clock_->advance(1000ms);
  snapshot();
  EXPECT_EQ(nvidia_smi_runs_, 2);
}

TEST_F(HardwareMonitorTest, DetectionsRunOncePerProcessWhateverTheyFound) {
  powershell_answers_[0].second = "";  // no adapter found
  const std::string bios = hardware_scripts::kBiosKey;
  sim_.set_value(RegistryHive::LocalMachine, bios, "BaseBoardManufacturer", reg_sz("ASUSTeK COMPUTER INC."));
  const SystemInfo first = snapshot();
  EXPECT_EQ(first.gpu, std::vector<GpuInfo>{unknown_gpu()});
  EXPECT_EQ(first.motherboard, (MotherboardInfo{"ASUSTeK COMPUTER INC.", "Unknown", "Unknown"}));

  powershell_answers_[0].second = R"([{"Name":"Radeon"}])";
  powershell_answers_[1].second = "4\r\n4\r\n";
  sim_.set_value(RegistryHive::LocalMachine, bios, "BaseBoardManufacturer", reg_sz("MSI"));
  clock_->advance(60000ms);
  const SystemInfo second = snapshot();
  EXPECT_EQ(second.gpu[0].name, "Unknown GPU");
  EXPECT_EQ(second.motherboard, first.motherboard);
  EXPECT_EQ(second.cpu.cores, 8u);
  EXPECT_EQ(runs_of(hardware_scripts::kVideoControllers), 1);
  EXPECT_EQ(runs_of(hardware_scripts::kCpuCounts), 1);
}

// A cold PowerShell or WMI start can outlast the time limit; the fallback
// then stands in for that snapshot only, and the next one asks again.
TEST_F(HardwareMonitorTest, ADetectionEndedAtItsTimeLimitIsAskedAgainNextTime) {
  powershell_answers_[1].second = "12\r\n24\r\n";
  int late_answers = 2;  // the first GPU query and the first CPU query run out of time
  runner_->on("powershell", [this, &late_answers](const ProcessRequest& r) -> Result<ProcessOutput> {
    ++powershell_runs_[r.args.at(2)];
    const bool detection = script_has(r, "Win32_VideoController") || script_has(r, "Win32_Processor");
    if (detection && late_answers > 0) {
      --late_answers;
      return Error(process_time_limit_text(r.program, r.time_limit));
    }
    for (const auto& [part, output] : powershell_answers_) {
      if (script_has(r, part.c_str())) return ProcessOutput{0, output, ""};
    }
    return ProcessOutput{0, "", ""};
  });
  const SystemInfo first = snapshot();
  EXPECT_EQ(first.gpu, std::vector<GpuInfo>{unknown_gpu()});
  EXPECT_EQ(first.cpu.cores, 8u);  // the estimate from 16 logical processors
  EXPECT_EQ(first.cpu.threads, 16u);

  for (int i = 0; i < 2; ++i) {
    const SystemInfo later = snapshot();
    EXPECT_EQ(later.gpu[0].name, "NVIDIA GeForce RTX 4070");
    EXPECT_EQ(later.cpu.cores, 12u);
    EXPECT_EQ(later.cpu.threads, 24u);
  }
  // Answered once, then kept.
  EXPECT_EQ(runs_of(hardware_scripts::kVideoControllers), 2);
  EXPECT_EQ(runs_of(hardware_scripts::kCpuCounts), 2);
}

TEST_F(HardwareMonitorTest, VolumesNetworkAndTheSystemDrive) {
  reader_->volume_list = {{"D:\\", false, 500, 100}, {"C:\\", false, 1000, 250}, {"E:\\", true, 0, 0}};
  powershell_answers_.push_back(
      {"Get-NetIPConfiguration", R"({"adapter":"Ethernet","ip":"192.168.1.20","gateway":"192.168.1.1","dns":["192.168.1.1"]})"});
  auto shared = std::make_shared<PoisonMutex<HardwareMonitor>>(machine_);
  const SystemInfo info = *snapshot_locked(shared);
  EXPECT_EQ(info.storage, (std::vector<StorageDevice>{{"C:\\", "Fixed", 1000, 750, 250}, {"D:\\", "Fixed", 500, 400, 100}}));
  EXPECT_EQ(info.network, (NetworkInfo{"Ethernet", "192.168.1.20", "192.168.1.1", {"192.168.1.1"}, "Connected"}));

  powershell_answers_.pop_back();
  clock_->advance(std::chrono::seconds(kNetworkReadingMaxAgeSeconds));
  runner_->fail_next("powershell", Error("gone"));  // hits the network query: detections are done
  EXPECT_EQ(snapshot_locked(shared)->network, (NetworkInfo{"Unknown", "", "", {}, "Unknown"}));
}

// The adapter query starts PowerShell on every reading: it keeps its own,
// slower schedule, and runs while the monitor lock is free.
TEST_F(HardwareMonitorTest, TheNetworkIsReadOnItsOwnScheduleOutsideTheLock) {
  auto shared = std::make_shared<PoisonMutex<HardwareMonitor>>(machine_);
  int adapter_runs = 0;
  int runs_under_lock = 0;
  std::vector<std::future<bool>> lockers;  // waited for once the snapshots are done
  runner_->on("powershell", [&](const ProcessRequest& r) -> Result<ProcessOutput> {
    if (!script_has(r, "Get-NetIPConfiguration")) return ProcessOutput{0, "", ""};
    ++adapter_runs;
    // Taking the lock from another thread succeeds at once only when no
    // snapshot holds it.
    lockers.push_back(std::async(std::launch::async, [&] { return shared->lock().ok(); }));
    if (lockers.back().wait_for(5s) != std::future_status::ready) ++runs_under_lock;
    return ProcessOutput{0, R"({"adapter":"Wi-Fi"})", ""};
  });
  for (int i = 0; i < 3; ++i) {
    auto info = snapshot_locked(shared);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->network.adapter, "Wi-Fi");
  }
  EXPECT_EQ(adapter_runs, 1);  // each snapshot moved the clock by the sample window only
  clock_->advance(std::chrono::seconds(kNetworkReadingMaxAgeSeconds));
  ASSERT_TRUE(snapshot_locked(shared).ok());
  EXPECT_EQ(adapter_runs, 2);
  EXPECT_EQ(runs_under_lock, 0);
  for (auto& locker : lockers) EXPECT_TRUE(locker.get());
}

TEST_F(HardwareMonitorTest, MonitoringSwitchOnlySetsTheFlag) {
  EXPECT_FALSE(monitor().is_monitoring());
  monitor().start_monitoring();
  monitor().start_monitoring();
  EXPECT_TRUE(monitor().is_monitoring());
  monitor().stop_monitoring();
  EXPECT_FALSE(monitor().is_monitoring());
  EXPECT_TRUE(runner_->requests().empty());
}

TEST_F(HardwareMonitorTest, APoisonedLockRefusesTheSnapshot) {
  auto shared = std::make_shared<PoisonMutex<HardwareMonitor>>(machine_);
  ASSERT_TRUE(snapshot_locked(shared).ok());
  try {
    auto guard = shared->lock();
    throw std::runtime_error("collection failed");
  } catch (const std::runtime_error&) {
  }
  auto refused = snapshot_locked(shared);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "poisoned lock: another task failed inside");
}

// A query that never answers is ended at the limit and read as a query that
// could not start, so the lock is free again for the next snapshot.
TEST_F(HardwareMonitorTest, AHungQueryIsEndedAtTheTimeLimit) {
  options_.query_time_limit = 100ms;
  auto real = std::make_shared<PosixProcessRunner>();
  auto hang = [real](const ProcessRequest& r) { return real->run(ProcessRequest{"sleep", {"30"}, r.time_limit}); };
  runner_->on("nvidia-smi", hang);
  runner_->on("powershell", [hang](const ProcessRequest& r) -> Result<ProcessOutput> {
    if (script_has(r, "Get-NetIPConfiguration")) return Error("no adapter query here");
    return hang(r);
  });
  reader_->sensors = {{"CPU Package", 47}};

  auto shared = std::make_shared<PoisonMutex<HardwareMonitor>>(machine_, options_);
  for (int i = 0; i < 2; ++i) {
    auto info = snapshot_locked(shared);
    ASSERT_TRUE(info.ok()) << info.error_text();
    EXPECT_EQ(info->gpu, std::vector<GpuInfo>{unknown_gpu()});
    EXPECT_EQ(info->cpu.temperature, 47.0f);
    EXPECT_EQ(info->cpu.cores, 8u);
    EXPECT_EQ(info->cpu.threads, 16u);
    clock_->advance(40000ms);
  }
  for (const auto& r : runner_->requests()) {
    if (!script_has(r, "Get-NetIPConfiguration")) {
      EXPECT_EQ(r.time_limit, 100ms) << r.program;
    }
  }
}

}  // namespace
}  // namespace qb
