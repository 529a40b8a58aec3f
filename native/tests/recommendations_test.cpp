#include "ai/recommendations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/kept_text.h"
#include "util/json_text.h"

namespace qb {
namespace {

TweakDefinition tweak(const std::string& id, std::string_view risk) {
  TweakDefinition t;
  t.id = testing::keep_text(id);
  t.name = testing::keep_text("Name of " + id);
  t.description = testing::keep_text("Description of " + id);
  t.expected_benefit = testing::keep_text("Benefit of " + id);
  t.risk_rating = risk;
  return t;
}

// A registry stand-in: the set of applied ids, and a log of every test made.
struct FakeApplied {
  std::set<std::string> applied;
  std::vector<std::string> tested;
  TweakAppliedTest test() {
    return [this](const TweakDefinition& t) {
      tested.emplace_back(t.id);
      return applied.count(std::string(t.id)) > 0;
    };
  }
};

std::vector<std::string> ids_of(const std::vector<AIRecommendation>& list) {
  std::vector<std::string> ids;
  for (const AIRecommendation& r : list) ids.push_back(r.id);
  return ids;
}

TEST(Recommendations, ListsTheFirstFiveUnappliedLowRiskTweaksAndStops) {
  const std::vector<TweakDefinition> catalog = {
      tweak("a", "low"),    tweak("b", "medium"), tweak("c", "low"), tweak("d", "high"),
      tweak("e", "Low"),    tweak("f", "low"),    tweak("g", "low"), tweak("h", "low "),
      tweak("i", "low"),    tweak("j", "low"),    tweak("k", "low")};
  FakeApplied registry;
  registry.applied = {"c"};
  int builds = 0;
  const auto list = build_recommendations(
      [&] {
        ++builds;
        return catalog;
      },
      registry.test());
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(ids_of(list),
            (std::vector<std::string>{"tweak-a", "tweak-f", "tweak-g", "tweak-i", "tweak-j"}));
  // Only exact "low" entries are tested, and nothing after the fifth.
  EXPECT_EQ(registry.tested, (std::vector<std::string>{"a", "c", "f", "g", "i", "j"}));
}

TEST(Recommendations, TweakRecordCarriesTheBenefitAndTheBareId) {
  FakeApplied registry;
  const auto list =
      build_recommendations([] { return std::vector{tweak("game-mode", "low")}; }, registry.test());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(to_json_text(record_json(list)),
            R"([{"description":"Benefit of game-mode","id":"tweak-game-mode","priority":"high",)"
            R"("title":"Name of game-mode","tweakId":"game-mode","type":"tweak"}])");
}

TEST(Recommendations, FallsBackToOneMaintenanceRecord) {
  const std::vector<std::vector<TweakDefinition>> catalogs = {
      {},
      {tweak("m", "medium"), tweak("h", "high")},
      {tweak("a", "low"), tweak("b", "low")},  // both applied below
  };
  for (const auto& catalog : catalogs) {
    FakeApplied registry;
    registry.applied = {"a", "b"};
    const auto list = build_recommendations([&] { return catalog; }, registry.test());
    EXPECT_EQ(to_json_text(record_json(list)),
              R"([{"description":"Clear temporary files and caches to keep your system fast.",)"
              R"("id":"maintain","priority":"low","title":"Run periodic cleanup","type":"cleanup"}])");
  }
}

TEST(Recommendations, FollowsTheRegistryBetweenCalls) {
  std::vector<TweakDefinition> catalog;
  for (const char* id : {"a", "b", "c", "d", "e", "f"}) catalog.push_back(tweak(id, "low"));
  FakeApplied registry;
  const TweakCatalogSource source = [&] { return catalog; };
  EXPECT_EQ(ids_of(build_recommendations(source, registry.test())).back(), "tweak-e");
  registry.applied.insert("b");
  EXPECT_EQ(ids_of(build_recommendations(source, registry.test())),
            (std::vector<std::string>{"tweak-a", "tweak-c", "tweak-d", "tweak-e", "tweak-f"}));
}

}  // namespace
}  // namespace qb
