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
using test::threshold_query;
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

constexpr const char* kEnergySaver = "de830923-a562-41af-a086-e3a2c6bad2da";
constexpr const char* kThreshold = "e69653ca-cf7f-4f05-aa73-cb833fa90ad4";

// A setting is one value whether a command names it by alias or by GUID,
// in any letter case; a scheme never written holds Windows' default.
TEST(SimPowercfg, StoresSettingsPerPowerSourceByTheirGuids) {
  SimTestMachine sim(test::seeded_machine());
  const std::string balanced = std::string("Power Scheme GUID: ") + kBalanced + "  (Balanced)\r\n  GUID Alias: SCHEME_BALANCED\r\n";
  EXPECT_EQ(powercfg(sim.machine(), {"/query", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD"}).stdout_bytes,
            threshold_query(balanced, "0x00000014", "0x00000014"));

  EXPECT_EQ(powercfg(sim.machine(), {"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD", "100"})
                .exit_code,
            0u);
  EXPECT_EQ(powercfg(sim.machine(), {"-SETACVALUEINDEX", kBalanced, "DE830923-A562-41AF-A086-E3A2C6BAD2DA", "esbattthreshold", "30"})
                .exit_code,
            0u);
  const json settings = sim.machine().state->read(kSimPowerArea)["schemes"][0]["settings"];
  EXPECT_EQ(settings, (json{{kEnergySaver, {{kThreshold, {{"ac", 30}, {"dc", 100}}}}}}));
  const std::string expected = threshold_query(balanced, "0x0000001e", "0x00000064");
  EXPECT_EQ(powercfg(sim.machine(), {"/q", kBalanced, kEnergySaver, kThreshold}).stdout_bytes, expected);
  EXPECT_EQ(powercfg(sim.machine(), {"/query"}).stdout_bytes.rfind(expected, 0), 0u);

  // Another scheme keeps its own values; a custom one has no alias line.
  const auto dup = powercfg(sim.machine(), {"/duplicatescheme", kSaver});
  const std::string copy = dup.stdout_bytes.substr(std::string("Power Scheme GUID: ").size(), 36);
  EXPECT_EQ(powercfg(sim.machine(), {"/query", copy, "SUB_ENERGYSAVER", "ESBATTTHRESHOLD"}).stdout_bytes,
            threshold_query("Power Scheme GUID: " + copy + "  (Power saver)\r\n", "0x00000014", "0x00000014"));
}

// Windows' powercfg takes a subgroup or setting only by an alias or GUID it
// has registered. DCSettingIndex and ACSettingIndex are the names of the
// registry values under a setting, not settings: powercfg refuses them.
TEST(SimPowercfg, RefusesSubgroupsAndSettingsItDoesNotKnow) {
  SimTestMachine sim(test::seeded_machine());
  const std::string unknown_guid = "11111111-2222-3333-4444-555555555555";
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "DCSettingIndex", "1"}, kInvalid},
      {{"/setacvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ACSettingIndex", "1"}, kInvalid},
      {{"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGY", "ESBATTTHRESHOLD", "1"}, kInvalid},
      {{"/setdcvalueindex", "SCHEME_CURRENT", unknown_guid, "ESBATTTHRESHOLD", "1"}, kDoesNotExist},
      {{"/setacvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", unknown_guid, "1"}, kDoesNotExist},
      // A setting of another subgroup is not found under this one.
      {{"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "SUB_ENERGYSAVER", "1"}, kInvalid},
      {{"/query", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "DCSettingIndex"}, kInvalid},
      {{"/query", "SCHEME_CURRENT", unknown_guid}, kDoesNotExist},
      {{"/query", "00000000-0000-0000-0000-000000000000"}, kDoesNotExist},
      {{"/query", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD", "extra"}, kInvalid},
  };
  const json before = sim.machine().state->read(kSimPowerArea);
  for (const auto& c : cases) {
    const auto out = powercfg(sim.machine(), c.args);
    std::string call;
    for (const auto& a : c.args) call += a + " ";
    EXPECT_EQ(out.exit_code, 1u) << call;
    EXPECT_EQ(out.stdout_bytes, c.text) << call;
  }
  EXPECT_EQ(sim.machine().state->read(kSimPowerArea), before);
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
      {{"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD", "on"}, kInvalid},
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
