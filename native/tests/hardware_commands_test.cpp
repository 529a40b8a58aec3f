// The snapshot, monitoring, administrator and scan commands end to end on a
// seeded simulated PC.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/sim/network/sim_network.h"
#include "support/fake_system_info_reader.h"
#include "support/platform_fakes.h"
#include "support/sim_test_machine.h"
#include "support/test_app.h"
#include "tweaks/tweak_catalog.h"

namespace qb {
namespace {

using test::SimTestMachine;
using test::SimTestMachineOptions;
using test::TestApp;

constexpr const char* kHighPerformance = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

SimTestMachineOptions clocked_machine() {
  SimTestMachineOptions o = test::seeded_machine();
  o.clock = std::make_shared<test::FakeClock>();  // the CPU sample waits on it
  return o;
}

std::vector<std::string> keys(const json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  std::sort(out.begin(), out.end());
  return out;
}

using Keys = std::vector<std::string>;

void poison(PoisonMutex<HardwareMonitor>& monitor) {
  try {
    auto guard = monitor.lock();
    throw std::runtime_error("collection failed");
  } catch (const std::runtime_error&) {
  }
}

class HardwareCommands : public ::testing::Test {
 protected:
  SimTestMachine sim_{clocked_machine()};
  TestApp app_{sim_.shared()};
};

TEST_F(HardwareCommands, SystemInfoIsAFullSnapshotOfTheSimulatedPc) {
  for (const char* command : {"get_system_info", "get_hardware_snapshot"}) {
    const json info = app_.ok(command);
    EXPECT_EQ(keys(info), (Keys{"cpu", "gpu", "memory", "motherboard", "network", "os", "storage"}));
    EXPECT_EQ(keys(info["cpu"]), (Keys{"clockSpeed", "cores", "name", "temperature", "threads", "usage"}));
    EXPECT_EQ(info["cpu"]["name"], "AMD Ryzen 7 7800X3D 8-Core Processor");
    EXPECT_EQ(info["cpu"]["cores"], 8);
    EXPECT_EQ(info["cpu"]["threads"], 16);
    EXPECT_EQ(info["cpu"]["temperature"], 45.1);
    EXPECT_TRUE(info["cpu"]["usage"].is_number());

    ASSERT_EQ(info["gpu"].size(), 1u);
    EXPECT_EQ(info["gpu"][0], (json{{"name", "NVIDIA GeForce RTX 4070"},
                                    {"vendor", "NVIDIA"},
                                    {"memoryTotal", 12884901888ULL},
                                    {"memoryUsed", 1437ULL * 1048576},
                                    {"usage", 7.0},
                                    {"temperature", 41.0},
                                    {"clockSpeed", nullptr},
                                    {"driverVersion", "32.0.15.6094"}}));

    // This computer's live memory, one reading.
    const json& memory = info["memory"];
    EXPECT_GT(memory["total"].get<uint64_t>(), 0u);
    EXPECT_EQ(memory["used"].get<uint64_t>() + memory["available"].get<uint64_t>(), memory["total"].get<uint64_t>());

    ASSERT_FALSE(info["storage"].empty());
    EXPECT_EQ(info["storage"][0]["name"], "C:\\");
    EXPECT_EQ(info["storage"][0]["type"], "Fixed");

    EXPECT_EQ(info["os"], (json{{"name", "Windows 11 Pro"}, {"version", "11 (22631)"}, {"build", "22631"},
                                {"architecture", "x86_64"}}));
    EXPECT_EQ(info["motherboard"], (json{{"manufacturer", "ASUSTeK COMPUTER INC."},
                                         {"model", "TUF GAMING B650-PLUS WIFI"},
                                         {"biosVersion", "3024"}}));
    EXPECT_EQ(info["network"]["status"], "Connected");
    EXPECT_FALSE(info["network"]["dns"].empty());
  }
}

TEST_F(HardwareCommands, SnapshotsAskedTogetherBothAnswerInFull) {
  InvokeOutcome first, second;
  std::thread a([&] { first = app_.invoke("get_system_info"); });
  std::thread b([&] { second = app_.invoke("get_hardware_snapshot"); });
  a.join();
  b.join();
  ASSERT_TRUE(first.ok) << first.text;
  ASSERT_TRUE(second.ok) << second.text;
  EXPECT_EQ(json::parse(first.text)["gpu"], json::parse(second.text)["gpu"]);
  EXPECT_EQ(json::parse(first.text)["motherboard"], json::parse(second.text)["motherboard"]);
}

TEST_F(HardwareCommands, AFreshNetworkReadSeesAChangeMadeByAnotherProgram) {
  const auto dns = [this](const json& args) {
    const auto out = app_.invoke("get_system_info", args);
    EXPECT_TRUE(out.ok) << out.text;
    return out.ok ? json::parse(out.text)["network"]["dns"] : json();
  };
  const json before = dns(json::object());
  ASSERT_FALSE(before.empty());
  // Another program sets the servers: this one's kept reading knows nothing of it.
  ASSERT_TRUE(sim_.machine().state->update(kSimNetworkArea, [](json& doc) {
    doc["adapters"][0]["static_dns"] = json::array({"9.9.9.9", "149.112.112.112"});
    doc["adapters"][0]["dns_source"] = "static";
  }));
  EXPECT_EQ(dns(json::object()), before);
  EXPECT_EQ(dns({{"freshNetwork", false}}), before);
  EXPECT_EQ(dns({{"freshNetwork", true}}), json::array({"9.9.9.9", "149.112.112.112"}));
  // The fresh reading is kept for the snapshots after it.
  EXPECT_EQ(dns(json::object()), json::array({"9.9.9.9", "149.112.112.112"}));
  const auto wrong = app_.invoke("get_system_info", {{"freshNetwork", "yes"}});
  EXPECT_FALSE(wrong.ok);
}

TEST_F(HardwareCommands, SystemDriveComesFirstAmongTheVolumes) {
  ASSERT_TRUE(sim_.machine()
                  .state->update("machine",
                                 [](json& doc) {
                                   doc["extra_volumes"] = json::array(
                                       {{{"mount_point", "D:\\"}, {"removable", false}, {"total_bytes", 2000}, {"free_bytes", 500}},
                                        {{"mount_point", "E:\\"}, {"removable", true}, {"total_bytes", 0}, {"free_bytes", 0}}});
                                 })
                  .ok());
  sim_.set_variable("SystemDrive", "D:");
  const json storage = app_.ok("get_system_info")["storage"];
  ASSERT_EQ(storage.size(), 2u);
  EXPECT_EQ(storage[0], (json{{"name", "D:\\"}, {"type", "Fixed"}, {"total", 2000}, {"used", 1500}, {"available", 500}}));
  EXPECT_EQ(storage[1]["name"], "C:\\");
}

TEST_F(HardwareCommands, CheckAdminAnswersTheElevation) {
  EXPECT_EQ(app_.ok("check_admin"), true);
  sim_.set_elevated(false);
  EXPECT_EQ(app_.ok("check_admin"), false);
}

TEST_F(HardwareCommands, MonitoringSwitchSetsTheFlag) {
  auto flag = [&] { return (*app_.state().monitor->lock())->is_monitoring(); };
  EXPECT_TRUE(app_.ok("stop_hardware_monitoring").is_null());
  EXPECT_FALSE(flag());
  EXPECT_TRUE(app_.ok("start_hardware_monitoring").is_null());
  EXPECT_TRUE(app_.ok("start_hardware_monitoring").is_null());
  EXPECT_TRUE(flag());
  EXPECT_TRUE(app_.ok("stop_hardware_monitoring").is_null());
  EXPECT_FALSE(flag());
}

TEST_F(HardwareCommands, APoisonedMonitorFailsEveryCommandThatTakesIt) {
  poison(*app_.state().monitor);
  for (const char* command :
       {"get_system_info", "get_hardware_snapshot", "start_hardware_monitoring", "stop_hardware_monitoring", "scan_system"}) {
    const auto outcome = app_.invoke(command);
    EXPECT_FALSE(outcome.ok) << command;
    EXPECT_EQ(outcome.text, "poisoned lock: another task failed inside") << command;
  }
  EXPECT_EQ(app_.ok("check_admin"), true);
}

// The scan on figures the test controls: an idle processor and half-used
// memory, so only the tweak and power rules speak.
class ScanCommand : public ::testing::Test {
 protected:
  ScanCommand() {
    reader_->processor_list = {{5.0f, "CPU", 4200}};
    reader_->memory_figures = {1000, 500};
    sim_.machine().sysinfo = reader_;
  }
  std::vector<std::string> low_risk_ids() {
    std::vector<std::string> ids;
    for (const auto& t : registry_tweak_catalog()) {
      if (t.risk_rating == "low") ids.emplace_back(t.id);
    }
    return ids;
  }

  SimTestMachine sim_{clocked_machine()};
  std::shared_ptr<test::FakeSystemInfoReader> reader_ = std::make_shared<test::FakeSystemInfoReader>();
  TestApp app_{sim_.shared()};
};

TEST_F(ScanCommand, FollowsTheCatalogueAndThePowerPlan) {
  json scan = app_.ok("scan_system");
  ASSERT_EQ(scan["issues"].size(), 2u);
  const json& tweaks = scan["issues"][0];
  EXPECT_EQ(tweaks["category"], "tweaks");
  const auto missing = tweaks["tweak_ids"].get<std::vector<std::string>>();
  EXPECT_FALSE(missing.empty());
  EXPECT_EQ(tweaks["description"].get<std::string>().rfind(std::to_string(missing.size()) + " safe tweaks available: ", 0),
            0u);
  EXPECT_EQ(scan["issues"][1]["description"], "Current power plan: Balanced");
  const int missing_penalty = static_cast<int>(std::min<size_t>(missing.size(), 20));
  EXPECT_EQ(scan["score"], 100 - missing_penalty - 10);

  for (const auto& id : low_risk_ids()) app_.ok("apply_tweak", {{"tweakId", id}});
  app_.ok("set_active_power_plan", {{"planGuid", kHighPerformance}});
  scan = app_.ok("scan_system");
  // "keyboard-reset" puts KeyboardDelay back after "keyboard-repeat-delay"
  // changed it; neither is asked for (input settings are a person's
  // choice), so nothing stays open.
  EXPECT_EQ(scan["issues"], json::array());
  EXPECT_EQ(scan["score"], 100);
  EXPECT_EQ(scan["summary"], "System is well optimized");
}

TEST_F(ScanCommand, BusyProcessorAndMemoryAreFindings) {
  reader_->processor_list = {{95.0f, "CPU", 4200}, {70.0f, "CPU", 4200}};
  reader_->memory_figures = {1000, 100};
  const json scan = app_.ok("scan_system");
  ASSERT_GE(scan["issues"].size(), 2u);
  EXPECT_EQ(scan["issues"][0]["description"], "CPU usage is at 82%");
  EXPECT_EQ(scan["issues"][0]["tweak_ids"], json::array({"startup-delay"}));
  EXPECT_EQ(scan["issues"][1]["description"], "Memory usage is at 90%");
  EXPECT_NE(scan["issues"][0]["id"], scan["issues"][1]["id"]);
}

}  // namespace
}  // namespace qb
