// The system scan: its four rules at their boundaries, the score and
// summary, and the readings it takes from the machine.
#include "scan/system_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/platform_fakes.h"
#include "support/sim_test_machine.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {
namespace {

using test::SequentialUuidGenerator;

// Names that outlive the definitions pointing at them.
const std::vector<std::string>& tweak_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 25; ++i) out.push_back("Tweak " + std::to_string(i));
    return out;
  }();
  return names;
}

std::vector<TweakDefinition> low_risk_tweaks(size_t n) {
  std::vector<TweakDefinition> out;
  for (size_t i = 0; i < n; ++i) {
    TweakDefinition t;
    t.id = tweak_names()[i];
    t.name = tweak_names()[i];
    t.risk_rating = "low";
    out.push_back(t);
  }
  return out;
}

PowerPlanInfo plan(const char* name) { return PowerPlanInfo{"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", name, true}; }

std::vector<std::string> categories(const ScanResult& r) {
  std::vector<std::string> out;
  for (const auto& i : r.issues) out.push_back(i.title);
  return out;
}

TEST(SystemScan, RulesScoreAndSummaryAtTheirBoundaries) {
  const struct {
    const char* label;
    ScanInputs inputs;
    std::vector<std::string> titles;
    int score;
  } cases[] = {
      {"exactly at the limits", {80.0f, 100, 85, {}, plan("High performance")}, {}, 100},
      {"cpu just above", {80.4f, 100, 0, {}, plan("High performance")}, {"High CPU Usage"}, 85},
      {"cpu not a number", {std::nanf(""), 100, 0, {}, std::nullopt}, {}, 100},
      {"memory just above", {0.0f, 100000, 85001, {}, std::nullopt}, {"High Memory Usage"}, 85},
      {"no memory reading", {0.0f, 0, 0, {}, std::nullopt}, {}, 100},
      {"both high", {95.0f, 100, 90, {}, plan("Ultimate Performance")}, {"High CPU Usage", "High Memory Usage"}, 70},
      {"one tweak", {0.0f, 100, 0, low_risk_tweaks(1), std::nullopt}, {"Recommended tweaks not applied"}, 99},
      {"25 tweaks cost 20", {0.0f, 100, 0, low_risk_tweaks(25), std::nullopt}, {"Recommended tweaks not applied"}, 80},
      {"balanced plan", {0.0f, 100, 0, {}, plan("Balanced")}, {"Non-Optimal Power Plan"}, 90},
      {"plan name case", {0.0f, 100, 0, {}, plan("my HIGH PERFORMANCE copy")}, {}, 100},
      {"everything",
       {81.5f, 100, 99, low_risk_tweaks(20), plan("Power saver")},
       {"High CPU Usage", "High Memory Usage", "Recommended tweaks not applied", "Non-Optimal Power Plan"},
       40},
  };
  for (const auto& c : cases) {
    SequentialUuidGenerator uuids;
    const ScanResult r = evaluate_scan(c.inputs, uuids);
    EXPECT_EQ(categories(r), c.titles) << c.label;
    EXPECT_EQ(r.score, c.score) << c.label;
    EXPECT_EQ(r.summary, scan_summary(c.score)) << c.label;
  }
}

TEST(SystemScan, SummaryBands) {
  const struct {
    int score;
    const char* summary;
  } cases[] = {
      {100, "System is well optimized"},
      {90, "System is well optimized"},
      {89, "System has minor optimization opportunities"},
      {70, "System has minor optimization opportunities"},
      {69, "System has several optimization opportunities"},
      {50, "System has several optimization opportunities"},
      {49, "System needs significant optimization"},
      {0, "System needs significant optimization"},
  };
  for (const auto& c : cases) EXPECT_STREQ(scan_summary(c.score), c.summary) << c.score;
}

TEST(SystemScan, PercentagesAreWholeNumbersWithHalvesToEven) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{87.6, "88"}, {80.5, "80"}, {81.5, "82"}, {80.4, "80"}, {100.0, "100"}, {85.0001, "85"}};
  for (const auto& c : cases) EXPECT_EQ(whole_percent_text(c.value), c.text) << c.value;
}

TEST(SystemScan, IssueTextsAndTheirJsonForm) {
  SequentialUuidGenerator uuids;
  const ScanResult r = evaluate_scan({87.6f, 1000, 900, low_risk_tweaks(2), plan("Balanced")}, uuids);
  const ordered_json j = record_json(r);
  EXPECT_EQ(j.dump(),
            R"({"issues":[)"
            R"({"id":"00000000-0000-4000-8000-000000000001","category":"performance","severity":"high",)"
            R"("title":"High CPU Usage","description":"CPU usage is at 88%",)"
            R"("recommendation":"Check for unnecessary background processes and consider startup optimization",)"
            R"("auto_fixable":false,"tweak_ids":["startup-delay"]},)"
            R"({"id":"00000000-0000-4000-8000-000000000002","category":"performance","severity":"high",)"
            R"("title":"High Memory Usage","description":"Memory usage is at 90%",)"
            R"("recommendation":"Close unnecessary applications and consider cleaning temporary files",)"
            R"("auto_fixable":false,"tweak_ids":[]},)"
            R"({"id":"00000000-0000-4000-8000-000000000003","category":"tweaks","severity":"low",)"
            R"("title":"Recommended tweaks not applied","description":"2 safe tweaks available: Tweak 1, Tweak 2",)"
            R"("recommendation":"Review and apply the recommended low-risk tweaks",)"
            R"("auto_fixable":true,"tweak_ids":["Tweak 1","Tweak 2"]},)"
            R"({"id":"00000000-0000-4000-8000-000000000004","category":"power","severity":"medium",)"
            R"("title":"Non-Optimal Power Plan","description":"Current power plan: Balanced",)"
            R"("recommendation":"Switch to High Performance for better performance",)"
            R"("auto_fixable":false,"tweak_ids":null}],)"
            R"("score":58,"summary":"System has several optimization opportunities"})");

  const ScanResult again = evaluate_scan({87.6f, 1000, 900, {}, std::nullopt}, uuids);
  EXPECT_NE(again.issues[0].id, r.issues[0].id);
}

TEST(SystemScan, TwentyFiveMissingTweaksAreAllNamed) {
  SequentialUuidGenerator uuids;
  const ScanResult r = evaluate_scan({0.0f, 1, 0, low_risk_tweaks(25), std::nullopt}, uuids);
  ASSERT_EQ(r.issues.size(), 1u);
  std::string names;
  for (int i = 1; i <= 25; ++i) names += (i > 1 ? ", Tweak " : "Tweak ") + std::to_string(i);
  EXPECT_EQ(r.issues[0].description, "25 safe tweaks available: " + names);
  EXPECT_EQ(r.issues[0].tweak_ids->size(), 25u);
}

class SystemScanOnMachine : public ::testing::Test {
 protected:
  test::SimTestMachine sim_{test::seeded_machine()};
};

TEST_F(SystemScanOnMachine, LowRiskTweaksFollowTheAppliedState) {
  Registry& registry = *sim_.machine().registry;
  const auto before = unapplied_low_risk_tweaks(registry);
  ASSERT_FALSE(before.empty());
  for (const auto& t : before) {
    EXPECT_EQ(t.risk_rating, "low");
    // Button swap, pointer trails, accessibility keys: the user's choice.
    EXPECT_NE(t.category_id, kInputCategory) << t.id;
  }

  ASSERT_TRUE(apply_registry_tweak(registry, before.front()).ok());
  const auto after = unapplied_low_risk_tweaks(registry);
  ASSERT_EQ(after.size(), before.size() - 1);
  EXPECT_EQ(after.front().id, before[1].id);

  // Applying everything the finding names clears it; also after the
  // keyboard delay was set, which un-applies "keyboard-reset" (both write
  // KeyboardDelay).
  for (const auto& t : after) ASSERT_TRUE(apply_registry_tweak(registry, t).ok());
  ASSERT_TRUE(apply_registry_tweak(registry, *find_tweak("keyboard-repeat-delay")).ok());
  ASSERT_FALSE(is_tweak_applied(registry, *find_tweak("keyboard-reset")));
  EXPECT_TRUE(unapplied_low_risk_tweaks(registry).empty());

  // A value that cannot be read counts as not applied. The fault is aimed at
  // a key no other catalogue entry uses.
  const auto catalog = registry_tweak_catalog();
  std::optional<TweakDefinition> lone;
  for (const auto& t : catalog) {
    const auto same_key = std::count_if(catalog.begin(), catalog.end(),
                                        [&](const TweakDefinition& o) { return o.registry_path == t.registry_path; });
    if (t.risk_rating == "low" && t.category_id != kInputCategory && same_key == 1) {
      lone = t;
      break;
    }
  }
  ASSERT_TRUE(lone.has_value());
  auto faulty = std::make_shared<test::FaultInjectingRegistry>(sim_.machine().registry);
  faulty->fail_next(test::RegistryOp::QueryValue, Error("Access is denied. (os error 5)"),
                    std::string(lone->registry_path.substr(5)));
  const auto with_fault = unapplied_low_risk_tweaks(*faulty);
  ASSERT_EQ(with_fault.size(), 1u);
  EXPECT_EQ(with_fault[0].id, lone->id);
}

TEST_F(SystemScanOnMachine, ActivePlanFromPowercfg) {
  auto active = active_power_plan(*sim_.machine().processes);
  ASSERT_TRUE(active.has_value());
  EXPECT_EQ(active->name, "Balanced");

  test::FakeProcessRunner broken;
  EXPECT_EQ(active_power_plan(broken), std::nullopt);
}

}  // namespace
}  // namespace qb
