/*
 * Tests the registry tweak engine against a fresh simulated machine for each test. Catalogue
 * definitions are applied, restored to their Windows default, or set back to an earlier value, and
 * each call returns a TweakOutcome. An outcome holds the previous and new text, a success flag and
 * a message. A Result error is reserved for a write that fails; a read-back that differs is still
 * an ok outcome with success false. ResettingRegistry wraps the simulated registry so that chosen
 * values read back differently from what was written.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/windows_error.h"
#include "support/registry_hives.h"
#include "support/resetting_registry.h"
#include "support/sim_test_machine.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {
namespace {

using test::CU;
using test::LM;

// Used with the LM hive, so writing here is refused once the simulated process is not elevated.
const char* kPriorityKey = "SYSTEM\\CurrentControlSet\\Control\\PriorityControl";
// Used with the CU hive for the startup-delay tweak; a sibling value is placed here to show that a
// restore removes only its own value.
const char* kSerializeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize";

// An unknown id records a non-fatal failure that names the id, then returns an empty definition so
// the test goes on and fails at its later checks.
TweakDefinition tweak(const char* id) {
  auto found = find_tweak(id);
  EXPECT_TRUE(found.has_value()) << id;
  return found.value_or(TweakDefinition{});
}

// Each test gets its own SimTestMachine; registry() hands out the simulated machine's registry.
class TweakEngineTest : public ::testing::Test {
 protected:
  Registry& registry() { return *sim_.machine().registry; }
  test::SimTestMachine sim_;
};

// Starting from DWORD 2, the apply writes the recommended 38, and the outcome reports both values
// as decimal text.
TEST_F(TweakEngineTest, AppliesWithReadBack) {
  sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_dword(2));
  Result<TweakOutcome> outcome = apply_registry_tweak(registry(), tweak("win32-priority-separation"));
  ASSERT_TRUE(outcome.ok()) << outcome.error_text();
  EXPECT_EQ(outcome->previous_value, "2");
  EXPECT_EQ(outcome->new_value, "38");
  EXPECT_TRUE(outcome->success);
  EXPECT_EQ(outcome->message, "Tweak 'Optimise CPU Scheduling' applied");
  EXPECT_TRUE(is_tweak_applied(registry(), tweak("win32-priority-separation")));
}

// With no key at all, the previous value reads as kNotSet, and the apply still creates the value
// and succeeds.
TEST_F(TweakEngineTest, ApplyOnAMissingKeyStartsFromNotSet) {
  Result<TweakOutcome> outcome = apply_registry_tweak(registry(), tweak("game-dvr-policy"));
  ASSERT_TRUE(outcome.ok()) << outcome.error_text();
  EXPECT_EQ(outcome->previous_value, kNotSet);
  EXPECT_EQ(outcome->new_value, "0");
  EXPECT_TRUE(outcome->success);
}

// AllowTelemetry is forced back to 3 after each write, so new_value is the read-back 3 rather than
// the intended value.
TEST_F(TweakEngineTest, ReadBackMismatchIsAnOutcomeNotAFailure) {
  auto resetting = std::make_shared<test::ResettingRegistry>(sim_.machine().registry);
  resetting->reset_writes_of("AllowTelemetry", reg_dword(3));
  Result<TweakOutcome> outcome = apply_registry_tweak(*resetting, tweak("telemetry-level"));
  ASSERT_TRUE(outcome.ok()) << outcome.error_text();
  EXPECT_EQ(outcome->new_value, "3");
  EXPECT_FALSE(outcome->success);
  EXPECT_EQ(outcome->message, "Tweak 'Reduce Telemetry' written but verification read a different value");

  // The telemetry default is an absent value, so the restore deletes it, and the forced reset does
  // not bring it back.
  Result<TweakOutcome> restored = restore_tweak_value(*resetting, tweak("telemetry-level"));
  ASSERT_TRUE(restored.ok()) << restored.error_text();
  EXPECT_EQ(restored->previous_value, "3");
  EXPECT_EQ(restored->new_value, kNotSet);
  EXPECT_TRUE(restored->success);

  // A REG_SZ read-back of 250 differs from the written default, so the restore reports a mismatch
  // while still returning ok.
  resetting->reset_writes_of("MenuShowDelay", reg_sz("250"));
  Result<TweakOutcome> mismatch = restore_tweak_value(*resetting, tweak("menu-show-delay"));
  ASSERT_TRUE(mismatch.ok());
  EXPECT_FALSE(mismatch->success);
  EXPECT_EQ(mismatch->new_value, "250");
  EXPECT_EQ(mismatch->message, "Tweak 'Reduce Menu Show Delay' restore completed with mismatch");
}

TEST_F(TweakEngineTest, WriteFailureProducesNoOutcome) {
  // Neither the recommended value nor the default, so both would write.
  sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_dword(5));
  sim_.set_elevated(false);
  // These are plain function pointers, which drop default arguments, so the empty BeforeWrite must
  // be passed explicitly.
  for (auto change : {&apply_registry_tweak, &restore_tweak_value}) {
    Result<TweakOutcome> outcome = change(registry(), tweak("win32-priority-separation"), {});
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error_text(), windows_error_text(win_error::kAccessDenied));
  }
  // The refused write left the starting 5 in place.
  EXPECT_EQ(read_tweak_value(registry(), tweak("win32-priority-separation")), "5");
}

// A value already at the target is neither written nor announced to the
// history: without rights the write would have been refused, yet nothing
// is refused, as nothing needed writing.
TEST_F(TweakEngineTest, AValueAlreadyAtItsTargetIsNotWritten) {
  // Without elevation, any write to the LM key would fail, so each case passing proves that no
  // write was tried.
  sim_.set_elevated(false);
  int announced = 0;
  // The callback runs before a write and counts announcements; a final count of zero shows that
  // none of the three calls reached the write step.
  const BeforeWrite count = [&](const std::string&, const std::string&) -> Result<void> {
    ++announced;
    return {};
  };
  struct Case {
    const char* value;
    std::function<Result<TweakOutcome>()> change;
    const char* message;
  };
  const TweakDefinition priority = tweak("win32-priority-separation");
  // Each case first sets the value to that call's own target: 38 for apply, the default 2 for
  // restore, and the given 5 for write_earlier_value.
  const Case cases[] = {
      {"38", [&] { return apply_registry_tweak(registry(), priority, count); },
       "Tweak 'Optimise CPU Scheduling' was already applied; nothing was changed"},
      {"2", [&] { return restore_tweak_value(registry(), priority, count); },
       "Tweak 'Optimise CPU Scheduling' was already at the Windows default; nothing was changed"},
      {"5", [&] { return write_earlier_value(registry(), priority, "5", count); },
       "Tweak 'Optimise CPU Scheduling' was already at its earlier value (5); nothing was changed"},
  };
  for (const Case& c : cases) {
    // The case text is turned into a DWORD, so the registry holds exactly the digits the outcome
    // is expected to echo.
    sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_dword(std::stoul(c.value)));
    Result<TweakOutcome> outcome = c.change();
    ASSERT_TRUE(outcome.ok()) << c.value << ": " << outcome.error_text();
    EXPECT_EQ(outcome->previous_value, c.value);
    EXPECT_EQ(outcome->new_value, c.value);
    EXPECT_TRUE(outcome->success);
    EXPECT_TRUE(was_already_at_target(*outcome));
    EXPECT_EQ(outcome->message, c.message);
  }
  EXPECT_EQ(announced, 0);
}

TEST_F(TweakEngineTest, RestoreWritesTheWindowsDefault) {
  sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_dword(38));
  Result<TweakOutcome> outcome = restore_tweak_value(registry(), tweak("win32-priority-separation"));
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->previous_value, "38");
  EXPECT_EQ(outcome->new_value, "2");
  EXPECT_TRUE(outcome->success);
  EXPECT_EQ(outcome->message, "Tweak 'Optimise CPU Scheduling' restored to Windows default");
}

// The startup-delay default is absent. Each case builds its own SimTestMachine, so a value, a bare
// key and no key start out independently of one another.
TEST_F(TweakEngineTest, RestoreOfAnAbsentDefaultDeletesTheValue) {
  struct Case {
    const char* label;
    bool key;
    bool value;
  };
  const Case cases[] = {{"value present", true, true}, {"key without value", true, false}, {"no key", false, false}};
  for (const auto& c : cases) {
    test::SimTestMachine sim;
    if (c.key) sim.set_value(CU, kSerializeKey, "Other", reg_sz("kept"));
    if (c.value) sim.set_value(CU, kSerializeKey, "StartupDelayInMSec", reg_dword(0));
    Result<TweakOutcome> outcome = restore_tweak_value(*sim.machine().registry, tweak("startup-delay"));
    ASSERT_TRUE(outcome.ok()) << c.label << ": " << outcome.error_text();
    EXPECT_EQ(outcome->previous_value, c.value ? "0" : kNotSet) << c.label;
    EXPECT_EQ(outcome->new_value, kNotSet) << c.label;
    EXPECT_TRUE(outcome->success) << c.label;
    // Only a value there is deleted; an absent one already is the default.
    EXPECT_EQ(outcome->message, c.value ? "Tweak 'Remove Startup Delay' restored to Windows default"
                                        : "Tweak 'Remove Startup Delay' was already at the Windows default; nothing "
                                          "was changed")
        << c.label;
    // When the key existed, its other value survives, because only StartupDelayInMSec is removed
    // and the key itself is kept.
    if (c.key) {
      auto key = sim.machine().registry->open_key(CU, kSerializeKey, RegistryAccess::Read);
      ASSERT_TRUE(key.ok()) << c.label;
      EXPECT_EQ((*key)->query_value("Other").value(), reg_sz("kept")) << c.label;
    }
  }
}

// The check compares text: REG_SZ "038" is not applied even though it is numerically 38, while
// both "38" as a string and DWORD 38 are.
TEST_F(TweakEngineTest, AppliedMeansTheExactRecommendedText) {
  const TweakDefinition priority = tweak("win32-priority-separation");
  EXPECT_FALSE(is_tweak_applied(registry(), priority));  // no key at all
  sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_sz("038"));
  EXPECT_FALSE(is_tweak_applied(registry(), priority));
  sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_sz("38"));
  EXPECT_TRUE(is_tweak_applied(registry(), priority));  // a string holding the digits counts
  sim_.set_value(LM, kPriorityKey, "Win32PrioritySeparation", reg_dword(38));
  EXPECT_TRUE(is_tweak_applied(registry(), priority));
}

// Both tweaks write one registry value, so applying the reset replaces the delay's value and only
// the latest one shows as applied.
TEST_F(TweakEngineTest, SharedValuesFollowEachOther) {
  ASSERT_TRUE(apply_registry_tweak(registry(), tweak("keyboard-repeat-delay")).ok());
  EXPECT_FALSE(is_tweak_applied(registry(), tweak("keyboard-reset")));
  ASSERT_TRUE(apply_registry_tweak(registry(), tweak("keyboard-reset")).ok());
  EXPECT_FALSE(is_tweak_applied(registry(), tweak("keyboard-repeat-delay")));
  EXPECT_TRUE(is_tweak_applied(registry(), tweak("keyboard-reset")));
}

// record_json names the fields in camelCase and the text comes out with the keys in ascending
// order; the aggregate order is previous, new, message, success.
TEST(TweakOutcomeJson, UsesTheFrontEndKeys) {
  const TweakOutcome outcome{"1", "1", "Tweak 'Enable Game Mode' applied", true};
  EXPECT_EQ(to_json_text(record_json(outcome)),
            R"({"message":"Tweak 'Enable Game Mode' applied","newValue":"1","previousValue":"1","success":true})");
}

}  // namespace
}  // namespace qb
