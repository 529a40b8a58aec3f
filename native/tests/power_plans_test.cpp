/*
 * Drives the powercfg wrappers against a fake process runner that returns scripted output and
 * records every request, then checks both the results and the exact argument lists. It covers
 * listing plans, and switching plans with the GUID checked before any run. It also covers creating
 * a plan by duplicating, renaming and activating, and switching the battery saver threshold with a
 * read-back. A failed step stops the sequence, and the recorded request count shows how far it
 * got.
 */
#include "system/power_plans.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/platform_fakes.h"
#include "support/power_plan_guids.h"

namespace qb {
namespace {

using Args = std::vector<std::string>;
using test::FakeProcessRunner;

using test::kHigh;
// The GUID the scripted duplicate step prints for the new plan.
constexpr const char* kNew = "0f8fad5b-d9cb-469f-a165-70867728950e";

using test::printed;

// Flattens the recorded requests to their argument lists, failing the test for any request whose
// program is not powercfg.
std::vector<Args> argument_lists(const FakeProcessRunner& runner) {
  std::vector<Args> out;
  for (const auto& r : runner.requests()) {
    EXPECT_EQ(r.program, "powercfg");
    out.push_back(r.args);
  }
  return out;
}

TEST(ListPowerPlans, RunsTheListingAndParsesIt) {
  FakeProcessRunner runner;
  runner.answer_next("powercfg", printed("Power Scheme GUID: a  (One) *\r\nPower Scheme GUID: b  (Two)\r\n"));
  auto plans = list_power_plans(runner);
  ASSERT_TRUE(plans.ok()) << plans.error_text();
  ASSERT_EQ(plans->size(), 2u);
  EXPECT_TRUE((*plans)[0].is_active);
  EXPECT_EQ((*plans)[1].name, "Two");
  // The listing is asked for with /l in LIST format.
  EXPECT_EQ(argument_lists(runner), (std::vector<Args>{{"/l", "/fo", "LIST"}}));
}

TEST(ListPowerPlans, KeepsTheRunnersRuleForTheListing) {
  FakeProcessRunner runner;
  // A listing printed with a non-zero exit still counts, as queries do.
  runner.answer_next("powercfg", printed("Power Scheme GUID: a  (One) *\r\n", 1));
  auto listed = list_power_plans(runner);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed->size(), 1u);

  // With no plan in the output, exit 1 becomes a failure whose text is the error output trimmed of
  // its leading blank and line break.
  runner.answer_next("powercfg", printed("\r\n", 1, " Access is denied.\r\n"));
  auto failed = list_power_plans(runner);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error_text(), "Access is denied.");
}

TEST(SetActivePowerPlan, PassesTheGuidAsOneArgument) {
  FakeProcessRunner runner;
  runner.answer_next("powercfg", printed(""));
  ASSERT_TRUE(set_active_power_plan(runner, kHigh).ok());
  // The GUID travels as one argument of its own after the switch.
  EXPECT_EQ(argument_lists(runner), (std::vector<Args>{{"/setactive", kHigh}}));
}

TEST(SetActivePowerPlan, RefusesTextThatIsNotAGuidWithoutRunning) {
  // The last case starts with a valid GUID but carries an extra switch after a blank, so the whole
  // text is refused; no case records a run.
  for (const char* guid : {"", "SCHEME_MIN", "/restoredefaultschemes", "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c /x"}) {
    FakeProcessRunner runner;
    auto done = set_active_power_plan(runner, guid);
    ASSERT_FALSE(done.ok()) << guid;
    EXPECT_EQ(done.error_text(), std::string("Invalid power plan GUID: ") + guid);
    EXPECT_TRUE(runner.requests().empty()) << guid;
  }
}

TEST(PowercfgActions, FailWhenPowercfgExitsNonZeroEvenWithOutputOnStdout) {
  const std::string complaint = "The power scheme, subgroup or setting specified does not exist.";
  // Each action's first powercfg call answers exit 1 with the complaint on standard output only;
  // every action must fail with that text, trimmed, and make no second call.
  const std::vector<std::function<Result<void>(ProcessRunner&)>> actions = {
      [](ProcessRunner& r) { return set_active_power_plan(r, kHigh); },
      [](ProcessRunner& r) { return reset_power_plans(r); },
      [](ProcessRunner& r) {
        // Reduces the typed result to success or its error, so all four actions fit one list.
        auto set = set_battery_saver(r, true);
        return set ? Result<void>() : Result<void>(set.error());
      },
      [](ProcessRunner& r) {
        auto made = create_power_plan(r, "Mine");
        return made ? Result<void>() : Result<void>(made.error());
      },
  };
  for (size_t i = 0; i < actions.size(); ++i) {
    FakeProcessRunner runner;
    runner.answer_next("powercfg", printed(complaint + "\r\n", 1));
    auto done = actions[i](runner);
    ASSERT_FALSE(done.ok()) << "action " << i;
    EXPECT_EQ(done.error_text(), complaint) << "action " << i;
    EXPECT_EQ(runner.requests().size(), 1u) << "action " << i;
  }
}

TEST(CreatePowerPlan, DuplicatesRenamesAndActivates) {
  FakeProcessRunner runner;
  // answer_next scripts the first call to print the new GUID, and on answers empty output for
  // every later call.
  runner.on("powercfg", [](const ProcessRequest&) -> Result<ProcessOutput> { return printed(""); });
  runner.answer_next("powercfg", printed(std::string("Power Scheme GUID: ") + kNew + "  (High performance)\r\n"));
  auto plan = create_power_plan(runner, "Plan (copy)");
  ASSERT_TRUE(plan.ok()) << plan.error_text();
  EXPECT_EQ(*plan, (PowerPlanInfo{kNew, "Plan (copy)", true}));
  // The copy is made from kHigh, renamed with the given name and a fixed description, then
  // activated; the returned record has the new GUID and the given name, marked active.
  EXPECT_EQ(argument_lists(runner), (std::vector<Args>{{"/duplicatescheme", kHigh},
                                                       {"/changename", kNew, "Plan (copy)", "Created by Quillbright"},
                                                       {"/setactive", kNew}}));
}

TEST(CreatePowerPlan, RefusesABlankNameWithoutRunning) {
  // An empty name, plain spaces and non-ASCII blanks all count as blank.
  for (const char* name : {"", "   ", "\xC2\xA0\xE3\x80\x80"}) {
    FakeProcessRunner runner;
    auto plan = create_power_plan(runner, name);
    ASSERT_FALSE(plan.ok()) << "'" << name << "'";
    EXPECT_EQ(plan.error_text(), "Power plan name must not be blank");
    EXPECT_TRUE(runner.requests().empty());
  }
}

TEST(CreatePowerPlan, StopsWhenTheNewGuidCannotBeFound) {
  FakeProcessRunner runner;
  // The only prefixed lines are indented or carry no GUID, so nothing qualifies and no rename is
  // attempted.
  runner.answer_next("powercfg", printed("  Power Scheme GUID: indented  (x)\r\nPower Scheme GUID:\r\n"));
  auto plan = create_power_plan(runner, "Mine");
  ASSERT_FALSE(plan.ok());
  EXPECT_EQ(plan.error_text(), "could not parse new power plan GUID from powercfg output");
  EXPECT_EQ(runner.requests().size(), 1u);
}

TEST(CreatePowerPlan, StopsAtAFailedRename) {
  FakeProcessRunner runner;
  runner.answer_next("powercfg", printed(std::string("Power Scheme GUID: ") + kNew + "  (x)\r\n"));
  // The duplicate succeeds and the rename fails, so the plan is never activated: two requests, and
  // the rename's error text.
  runner.answer_next("powercfg", printed("", 1, "Access is denied.\r\n"));
  auto plan = create_power_plan(runner, "Mine");
  ASSERT_FALSE(plan.ok());
  EXPECT_EQ(plan.error_text(), "Access is denied.");
  EXPECT_EQ(runner.requests().size(), 2u);
}

// What "powercfg /query" prints for the threshold, with these indices.
std::string threshold_query(unsigned plugged_in, unsigned on_battery) {
  // Formats an index as powercfg prints it, 0x and eight lower-case hex digits; 30, for example,
  // becomes 0x0000001e.
  const auto hex = [](unsigned n) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", n);
    return std::string(text);
  };
  // The same scheme heading is used every time; only the two indices vary.
  return test::threshold_query(std::string("Power Scheme GUID: ") + kHigh + "  (High performance)\r\n", hex(plugged_in),
                               hex(on_battery));
}

TEST(SetBatterySaver, WritesTheThresholdOnBothPowerSourcesReappliesAndReadsItBack) {
  const struct {
    bool enabled;
    const char* value;
    unsigned read;
  } cases[] = {{true, "100", 100}, {false, "0", 0}};
  for (const auto& c : cases) {
    FakeProcessRunner runner;
    runner.on("powercfg", [&](const ProcessRequest& r) -> Result<ProcessOutput> {
      // Every call but the query answers with empty output.
      return printed(r.args[0] == "/query" ? threshold_query(c.read, c.read) : "");
    });
    auto state = set_battery_saver(runner, c.enabled);
    ASSERT_TRUE(state.ok()) << state.error_text();
    EXPECT_EQ(*state, (BatterySaverState{c.read, c.read}));
    // The on-battery (dc) value is written first, then the plugged-in (ac) value, then the current
    // scheme is reapplied, and last comes the query that reads the values back.
    EXPECT_EQ(argument_lists(runner),
              (std::vector<Args>{{"/setdcvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD", c.value},
                                 {"/setacvalueindex", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD", c.value},
                                 {"/setactive", "SCHEME_CURRENT"},
                                 {"/query", "SCHEME_CURRENT", "SUB_ENERGYSAVER", "ESBATTTHRESHOLD"}}));
  }
  // BatterySaverState holds the on-battery value first, so {100, 20} gives 100 on battery and 20
  // plugged in; the keys still come out sorted.
  EXPECT_EQ(record_json(BatterySaverState{100, 20}).dump(), R"({"onBatteryThreshold":100,"pluggedInThreshold":20})");
}

// Written is not yet done: a policy or another program may hold the
// setting, and the page says only what Windows reads.
TEST(SetBatterySaver, FailsWhenTheThresholdDoesNotReadBackAsWritten) {
  const struct {
    bool enabled;
    std::string query;
    const char* error;
  } cases[] = {
      {true, threshold_query(100, 20),
       "Battery saver was not switched on: Windows reads its threshold as 20% on battery and 100% plugged in"},
      {false, threshold_query(30, 0),
       "Battery saver was not switched off: Windows reads its threshold as 0% on battery and 30% plugged in"},
      {true, "Possible Settings units: %\r\n",
       "powercfg did not show the battery saver threshold, so the change could not be checked"},
  };
  for (const auto& c : cases) {
    FakeProcessRunner runner;
    runner.on("powercfg", [&](const ProcessRequest& r) -> Result<ProcessOutput> {
      return printed(r.args[0] == "/query" ? c.query : "");
    });
    auto state = set_battery_saver(runner, c.enabled);
    ASSERT_FALSE(state.ok()) << c.error;
    EXPECT_EQ(state.error_text(), c.error);
  }
}

// A refused query is a failure even though powercfg prints it on standard
// output.
TEST(SetBatterySaver, FailsWhenTheQueryIsRefused) {
  FakeProcessRunner runner;
  runner.on("powercfg", [](const ProcessRequest& r) -> Result<ProcessOutput> {
    // The query's refusal comes on standard output with exit 1 and becomes the error text without
    // its line break.
    if (r.args[0] == "/query") return printed("The power scheme, subgroup or setting specified does not exist.\r\n", 1);
    return printed("");
  });
  auto state = set_battery_saver(runner, true);
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error_text(), "The power scheme, subgroup or setting specified does not exist.");
}

TEST(SetBatterySaver, StopsAtTheFirstFailedRun) {
  FakeProcessRunner runner;
  // fail_next makes the first run itself fail, not merely exit non-zero; its error passes through
  // unchanged, and nothing further runs.
  runner.fail_next("powercfg", Error("The system cannot find the file specified. (os error 2)"));
  auto done = set_battery_saver(runner, false);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error_text(), "The system cannot find the file specified. (os error 2)");
  EXPECT_EQ(runner.requests().size(), 1u);
}

}  // namespace
}  // namespace qb
