// Finding the graphics adapters: vendor keywords, memory sizes from the
// display-adapter class keys, and the fallbacks.
#include "hardware/gpu_detection.h"

#include <gtest/gtest.h>

#include "hardware/hardware_scripts.h"
#include "support/platform_fakes.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::FakeProcessRunner;
using test::FaultInjectingRegistry;
using test::SimTestMachine;

const std::string kClassKey = hardware_scripts::kDisplayAdapterClassKey;
constexpr uint64_t kOneGiB = 1073741824ULL;

GpuInfo detected(std::string name, std::string vendor, uint64_t memory, std::optional<std::string> driver) {
  GpuInfo gpu;
  gpu.name = std::move(name);
  gpu.vendor = std::move(vendor);
  gpu.memory_total = memory;
  gpu.driver_version = std::move(driver);
  return gpu;
}

TEST(GpuDetection, VendorFollowsTheFirstKeywordGroupThatHits) {
  const struct {
    const char* name;
    const char* vendor;
  } cases[] = {
      {"NVIDIA GeForce RTX 4070", "NVIDIA"},
      {"GeForce GTX 1060", "NVIDIA"},
      {"AMD Radeon RX 7800 XT", "AMD"},
      {"Radeon Pro", "AMD"},
      {"AMD card with an RTX sticker", "NVIDIA"},
      {"Intel(R) UHD Graphics 770", "Intel"},
      {"Microsoft Basic Display ARChitecture", "Intel"},
      {"Microsoft Basic Display Adapter", "Unknown"},
      {"", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(gpu_vendor(c.name), c.vendor) << c.name;
}

TEST(GpuDetection, MemoryComesFromTheFirstMatchingRegistryEntryElseAdapterRam) {
  const std::vector<AdapterMemoryEntry> entries = {
      {"NVIDIA GeForce RTX 4070", 12 * kOneGiB},       // the name itself
      {"AMD Radeon RX 7800 XT (Microsoft)", 16 * kOneGiB},  // the name plus a suffix
  };
  const std::string output = R"([
    {"Name":"NVIDIA GeForce RTX 4070 SUPER","DriverVersion":"32.0.15.6094","AdapterRAM":4293918720},
    {"Name":"amd radeon rx 7800 xt","DriverVersion":"31.0.24002.92","AdapterRAM":4293918720},
    {"Name":"Intel(R) UHD Graphics 770","DriverVersion":"31.0.101.4502","AdapterRAM":2147483648},
    {"Name":"Intel Arc A380","AdapterRAM":1.5},
    {"Name":null,"AdapterRAM":-1}
  ])";
  const std::vector<GpuInfo> expected = {
      detected("NVIDIA GeForce RTX 4070 SUPER", "NVIDIA", 12 * kOneGiB, "32.0.15.6094"),
      detected("amd radeon rx 7800 xt", "AMD", 16 * kOneGiB, "31.0.24002.92"),
      detected("Intel(R) UHD Graphics 770", "Intel", 2 * kOneGiB, "31.0.101.4502"),
      detected("Intel Arc A380", "Intel", 0, std::nullopt),
      detected("Unknown GPU", "Unknown", 0, std::nullopt),
  };
  EXPECT_EQ(gpus_from_video_controllers(output, entries), expected);
}

TEST(GpuDetection, AnEmptyDescriptionMatchesEveryAdapterAndOneObjectIsOneAdapter) {
  const std::vector<AdapterMemoryEntry> entries = {{"", 8 * kOneGiB}, {"Radeon", 16 * kOneGiB}};
  EXPECT_EQ(gpus_from_video_controllers(R"({"Name":"Radeon RX 6600"})", entries),
            std::vector<GpuInfo>{detected("Radeon RX 6600", "AMD", 8 * kOneGiB, std::nullopt)});
}

TEST(GpuDetection, OutputWithoutAdaptersGivesTheUnknownRecord) {
  for (const char* output : {"[]", "", "   ", "not json", "WARNING: something"}) {
    EXPECT_EQ(gpus_from_video_controllers(output, {}), std::vector<GpuInfo>{unknown_gpu()}) << output;
  }
  const GpuInfo unknown = unknown_gpu();
  EXPECT_EQ(unknown.name, "Unknown GPU");
  EXPECT_EQ(unknown.vendor, "Unknown");
  EXPECT_EQ(unknown.memory_total, 0u);
  EXPECT_FALSE(unknown.driver_version.has_value());
}

TEST(GpuDetection, ReadsMemorySizesOfEveryRegistryType) {
  SimTestMachine sim;
  auto set = [&](const std::string& sub, const std::string& desc, std::optional<RegistryValue> size) {
    sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\" + sub, "DriverDesc", reg_sz(desc));
    if (size) {
      sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\" + sub, "HardwareInformation.qwMemorySize", *size);
    }
  };
  set("0000", "Qword card", reg_qword(12 * kOneGiB));
  set("0001", "Dword card", reg_dword(0x40000000));
  set("0002", "Big-endian card", RegistryValue{reg_type::kDwordBigEndian, {0x20, 0x00, 0x00, 0x00}});
  set("0003", "Zero card", reg_qword(0));
  set("0004", "Unsized card", std::nullopt);
  set("0005", "Short qword card", RegistryValue{reg_type::kQword, {1, 2, 3, 4}});
  set("0006", "Binary card", reg_binary({0, 0, 0, 0x40}));
  sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\0007", "HardwareInformation.qwMemorySize",
                reg_qword(kOneGiB));
  sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\0008", "DriverDesc", reg_dword(1));
  sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\0008", "HardwareInformation.qwMemorySize",
                reg_qword(kOneGiB));

  const std::vector<AdapterMemoryEntry> expected = {
      {"Qword card", 12 * kOneGiB}, {"Dword card", kOneGiB}, {"Big-endian card", 512ULL * 1024 * 1024}};
  EXPECT_EQ(read_adapter_memory_entries(*sim.machine().registry), expected);
}

TEST(GpuDetection, AMissingClassKeyLeavesAdapterRam) {
  SimTestMachine sim;
  FakeProcessRunner runner;
  runner.answer_next("powershell", ProcessOutput{0, R"([{"Name":"GeForce GTX 1650","AdapterRAM":4294967296}])", ""});
  EXPECT_EQ(detect_gpus(runner, *sim.machine().registry, std::chrono::seconds(5)),
            std::vector<GpuInfo>{detected("GeForce GTX 1650", "NVIDIA", 4 * kOneGiB, std::nullopt)});
  ASSERT_EQ(runner.requests().size(), 1u);
  EXPECT_EQ(runner.requests()[0].args,
            (std::vector<std::string>{"-NoProfile", "-Command", hardware_scripts::kVideoControllers}));
  EXPECT_EQ(runner.requests()[0].time_limit, std::chrono::seconds(5));
}

TEST(GpuDetection, PowerShellThatCannotStartGivesTheUnknownRecordEvenWithRegistryAdapters) {
  SimTestMachine sim;
  sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\0000", "DriverDesc", reg_sz("NVIDIA GeForce RTX 4070"));
  sim.set_value(RegistryHive::LocalMachine, kClassKey + "\\0000", "HardwareInformation.qwMemorySize",
                reg_qword(12 * kOneGiB));
  auto registry = std::make_shared<FaultInjectingRegistry>(sim.machine().registry);
  FakeProcessRunner runner;  // knows no program
  EXPECT_EQ(detect_gpus(runner, *registry, std::chrono::seconds(5)), std::vector<GpuInfo>{unknown_gpu()});
  EXPECT_EQ(registry->calls(test::RegistryOp::OpenKey), 0);
}

}  // namespace
}  // namespace qb
