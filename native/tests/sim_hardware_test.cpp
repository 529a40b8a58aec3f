// The simulated PC's hardware tools, and the detections reading them.
#include "platform/sim/hardware/sim_hardware.h"

#include <gtest/gtest.h>

#include "hardware/cpu_counts.h"
#include "hardware/gpu_detection.h"
#include "hardware/hardware_scripts.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::SimTestMachine;
using test::SimTestMachineOptions;

class SimHardware : public ::testing::Test {
 protected:
  Result<ProcessOutput> powershell(const char* script) {
    return sim_.machine().processes->run(ProcessRequest{"powershell", {"-NoProfile", "-Command", script}});
  }
  Result<ProcessOutput> nvidia_smi(std::vector<std::string> args) {
    return sim_.machine().processes->run(ProcessRequest{"nvidia-smi", std::move(args)});
  }
  void change(const std::function<void(json&)>& fn) { ASSERT_TRUE(sim_.machine().state->update("hardware", fn).ok()); }

  SimTestMachine sim_{test::seeded_machine()};
};

TEST_F(SimHardware, AnswersTheWmiQueriesOfTheSeededPc) {
  auto video = powershell(hardware_scripts::kVideoControllers);
  ASSERT_TRUE(video.ok());
  EXPECT_EQ(video->stdout_bytes,
            "[{\"Name\":\"NVIDIA GeForce RTX 4070\",\"DriverVersion\":\"32.0.15.6094\",\"AdapterRAM\":4293918720}]\r\n");

  auto counts = powershell(hardware_scripts::kCpuCounts);
  ASSERT_TRUE(counts.ok());
  EXPECT_EQ(counts->stdout_bytes, "8\r\n16\r\n");

  auto thermal = powershell(hardware_scripts::kThermalZone);
  ASSERT_TRUE(thermal.ok());
  EXPECT_EQ(thermal->stdout_bytes, "3182\r\n");

  auto counter = powershell(hardware_scripts::kGpu3dCounter);
  ASSERT_TRUE(counter.ok());
  EXPECT_EQ(counter->stdout_bytes, "5.99\r\n");
}

TEST_F(SimHardware, ThermalZoneNeedsElevationAndPackagesAreSummed) {
  sim_.set_elevated(false);
  EXPECT_EQ(powershell(hardware_scripts::kThermalZone)->stdout_bytes, "");
  change([](json& doc) {
    doc["processors"] = json::array({{{"cores", 16}, {"logical_processors", 32}}, {{"cores", 16}, {"logical_processors", 32}}});
  });
  EXPECT_EQ(powershell(hardware_scripts::kCpuCounts)->stdout_bytes, "32\r\n64\r\n");
  change([](json& doc) { doc.erase("processors"); });
  EXPECT_EQ(powershell(hardware_scripts::kCpuCounts)->stdout_bytes, "");
}

TEST_F(SimHardware, NvidiaSmiPrintsTheQueriedFields) {
  auto plain = nvidia_smi({hardware_scripts::kNvidiaSmiQuery, hardware_scripts::kNvidiaSmiFormat});
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->exit_code, 0u);
  EXPECT_EQ(plain->stdout_bytes, "NVIDIA GeForce RTX 4070, 7, 1437, 41\r\n");

  auto with_units = nvidia_smi({"--query-gpu=memory.used,temperature.gpu", "--format=csv"});
  ASSERT_TRUE(with_units.ok());
  EXPECT_EQ(with_units->stdout_bytes, "memory.used [MiB], temperature.gpu\r\n1437 MiB, 41\r\n");

  auto bad = nvidia_smi({"--query-gpu=name,fan.speed", "--format=csv"});
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(bad->exit_code, 2u);
  EXPECT_EQ(bad->stdout_bytes, "Field \"fan.speed\" is not a valid field to query.\r\n");

  change([](json& doc) { doc["nvidia_smi"]["installed"] = false; });
  auto missing = nvidia_smi({hardware_scripts::kNvidiaSmiQuery, hardware_scripts::kNvidiaSmiFormat});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error_text(), "The system cannot find the file specified. (os error 2)");
}

TEST_F(SimHardware, DetectionFindsTheCardWithItsRegistrySize) {
  const auto gpus = detect_gpus(*sim_.machine().processes, *sim_.machine().registry, std::chrono::seconds(5));
  ASSERT_EQ(gpus.size(), 1u);
  EXPECT_EQ(gpus[0].name, "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(gpus[0].vendor, "NVIDIA");
  EXPECT_EQ(gpus[0].memory_total, 12884901888ULL);
  EXPECT_EQ(gpus[0].driver_version, "32.0.15.6094");
  EXPECT_EQ(query_cpu_counts(*sim_.machine().processes, *sim_.machine().sysinfo, std::chrono::seconds(5)),
            (CpuCounts{8, 16}));
}

}  // namespace
}  // namespace qb
