#include "platform/sim/power/sim_power.h"

#include <gtest/gtest.h>

#include "support/power_plan_guids.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::SimTestMachine;
using test::SimTestMachineOptions;

using test::kBalanced;
using test::kHigh;
using test::kSaver;
constexpr const char* kDoesNotExist = "The power scheme, subgroup or setting specified does not exist.\r\n";
constexpr const char* kInvalid = "Invalid Parameters -- try \"/?\" for help\r\n";

ProcessOutput powercfg(Machine& m, std::vector<std::string> args) {
  auto ran = m.processes->run(ProcessRequest{"powercfg", std::move(args)});
  EXPECT_TRUE(ran.ok()) << ran.error_text();
  return ran.ok() ? *ran : ProcessOutput{};
}

std::string listing(std::initializer_list<std::string> lines) {
  std::string text = "\r\nExisting Power Schemes (* Active)\r\n-----------------------------------\r\n";
  for (const auto& l : lines) text += "Power Scheme GUID: " + l + "\r\n";
  return text;
}

TEST(SimPowercfg, ListsTheDefaultSchemesWithBalancedActive) {
  SimTestMachine sim(test::seeded_machine());
  const auto out = powercfg(sim.machine(), {"/l", "/fo", "LIST"});
  EXPECT_EQ(out.exit_code, 0u);
  EXPECT_EQ(out.stdout_bytes, listing({std::string(kBalanced) + "  (Balanced) *",
                                       std::string(kHigh) + "  (High performance)",
                                       std::string(kSaver) + "  (Power saver)"}));
  EXPECT_EQ(powercfg(sim.machine(), {"/GETACTIVESCHEME"}).stdout_bytes,
            std::string("Power Scheme GUID: ") + kBalanced + "  (Balanced)\r\n");
}

TEST(SimPowercfg, DuplicatesRenamesActivatesAndKeepsItAcrossARestart) {
  SimTestMachine sim(test::seeded_machine());
  const auto dup = powercfg(sim.machine(), {"/duplicatescheme", kHigh});
  ASSERT_EQ(dup.exit_code, 0u);
  const std::string prefix = "Power Scheme GUID: ";
  ASSERT_EQ(dup.stdout_bytes.rfind(prefix, 0), 0u) << dup.stdout_bytes;
  const std::string guid = dup.stdout_bytes.substr(prefix.size(), 36);
  EXPECT_EQ(dup.stdout_bytes, prefix + guid + "  (High performance)\r\n");

  EXPECT_EQ(powercfg(sim.machine(), {"/changename", guid, "Focus", "Created by Quillbright"}).exit_code, 0u);
  EXPECT_EQ(powercfg(sim.machine(), {"-SetActive", guid}).exit_code, 0u);

  auto restarted = sim.reopen();
  EXPECT_EQ(powercfg(*restarted, {"/list"}).stdout_bytes,
            listing({std::string(kBalanced) + "  (Balanced)", std::string(kHigh) + "  (High performance)",
                     std::string(kSaver) + "  (Power saver)", guid + "  (Focus) *"}));
  const json power = restarted->state->read(kSimPowerArea);
  EXPECT_EQ(power["schemes"][3]["description"], "Created by Quillbright");

  EXPECT_EQ(powercfg(*restarted, {"/restoredefaultschemes"}).exit_code, 0u);
  EXPECT_EQ(powercfg(*restarted, {"/l"}).stdout_bytes,
            listing({std::string(kBalanced) + "  (Balanced) *", std::string(kHigh) + "  (High performance)",
                     std::string(kSaver) + "  (Power saver)"}));
}

TEST(SimPowercfg, AcceptsSchemeAliases) {
  SimTestMachine sim(test::seeded_machine());
  const struct {
    const char* alias;
    const char* guid;
  } cases[] = {{"SCHEME_MIN", kHigh}, {"scheme_max", kSaver}, {"SCHEME_BALANCED", kBalanced}, {"SCHEME_CURRENT", kBalanced}};
  for (const auto& c : cases) {
    EXPECT_EQ(powercfg(sim.machine(), {"/s", c.alias}).exit_code, 0u) << c.alias;
    EXPECT_EQ(sim.machine().state->read(kSimPowerArea)["active"], c.guid) << c.alias;
  }
}

TEST(SimPowercfg, StoresEnergySaverValuesPerPowerSource) {
  SimTestMachine sim(test::seeded_machine());
  EXPECT_EQ(powercfg(sim.machine(), {"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "DCSettingIndex", "1"})
                .exit_code,
            0u);
  EXPECT_EQ(powercfg(sim.machine(), {"/setacvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ACSettingIndex", "0"})
                .exit_code,
            0u);
  const json settings = sim.machine().state->read(kSimPowerArea)["schemes"][0]["settings"];
  EXPECT_EQ(settings, json::parse(R"({"sub_energysaver":{"acsettingindex":{"ac":0},"dcsettingindex":{"dc":1}}})"));
}

TEST(SimPowercfg, PrintsFailuresOnStandardOutputWithExitCodeOne) {
  SimTestMachine sim(test::seeded_machine());
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"/setactive", "00000000-0000-0000-0000-000000000000"}, kDoesNotExist},
      {{"/setactive", "not-a-guid"}, kInvalid},
      {{"/setactive"}, kInvalid},
      {{"/duplicatescheme", "00000000-0000-0000-0000-000000000000"}, kDoesNotExist},
      {{"/changename", kHigh}, kInvalid},
      {{"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "DCSettingIndex", "on"}, kInvalid},
      {{"/restoredefaultschemes", "extra"}, kInvalid},
      {{"/bogus"}, kInvalid},
      {{}, kInvalid},
  };
  const json before = sim.machine().state->read(kSimPowerArea);
  for (const auto& c : cases) {
    const auto out = powercfg(sim.machine(), c.args);
    EXPECT_EQ(out.exit_code, 1u);
    EXPECT_EQ(out.stdout_bytes, c.text);
    EXPECT_EQ(out.stderr_bytes, "");
  }
  EXPECT_EQ(sim.machine().state->read(kSimPowerArea), before);
}

}  // namespace
}  // namespace qb
