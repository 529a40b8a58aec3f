#include "platform/sim/sim_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "support/scratch_dir.h"

namespace qb {
namespace {

TEST(SimState, AreasAreSeededOnceWrittenOnChangeAndReadBack) {
  test::ScratchDir dir;
  int seeded = 0;
  auto seed = [&](json& doc) {
    ++seeded;
    doc["plans"] = json::array({"Balanced"});
  };
  {
    auto state = SimState::open(dir.path(), SimSeed::Defaults);
    ASSERT_TRUE(state.ok());
    ASSERT_TRUE((*state)->define_area("power", seed).ok());
    ASSERT_TRUE((*state)->update("power", [](json& d) { d["plans"].push_back("High performance"); }).ok());
  }
  auto state = SimState::open(dir.path(), SimSeed::Defaults);
  ASSERT_TRUE((*state)->define_area("power", seed).ok());
  EXPECT_EQ(seeded, 1);
  EXPECT_EQ((*state)->read("power")["plans"], json::array({"Balanced", "High performance"}));
  // No temporary file is left beside the state.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().extension(), ".json") << e.path();
  }
}

TEST(SimState, EmptySeedStartsAreasEmpty) {
  test::ScratchDir dir;
  auto state = SimState::open(dir.path(), SimSeed::Empty);
  ASSERT_TRUE((*state)->define_area("power", [](json& d) { d["x"] = 1; }).ok());
  EXPECT_EQ((*state)->read("power"), json::object());
}

TEST(SimState, AnUnreadableStateFileIsAnErrorNotAFreshStart) {
  test::ScratchDir dir;
  std::ofstream(dir.path() / "registry.json") << "{ truncated";
  auto state = SimState::open(dir.path(), SimSeed::Defaults);
  auto r = (*state)->define_area("registry", [](json&) {});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error_text().find("registry.json"), std::string::npos);
  std::ifstream in(dir.path() / "registry.json");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "{ truncated");
}

TEST(SimState, AFailedUpdateLeavesTheAreaAsItWas) {
  test::ScratchDir dir;
  auto state = SimState::open(dir.path(), SimSeed::Empty);
  ASSERT_TRUE((*state)->define_area("a", nullptr).ok());
  EXPECT_THROW((void)(*state)->update("a", [](json& d) {
    d["half"] = true;
    throw std::runtime_error("boom");
  }), std::runtime_error);
  EXPECT_EQ((*state)->read("a"), json::object());
  EXPECT_FALSE((*state)->update("unknown", [](json&) {}).ok());
}

TEST(SimState, ConcurrentUpdatesAreNotLost) {
  test::ScratchDir dir;
  auto state = *SimState::open(dir.path(), SimSeed::Empty);
  ASSERT_TRUE(state->define_area("n", nullptr).ok());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(state->update("n", [](json& d) { d["count"] = d.value("count", 0) + 1; }).ok());
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(state->read("n")["count"], 40);
  auto again = *SimState::open(dir.path(), SimSeed::Empty);
  ASSERT_TRUE(again->define_area("n", nullptr).ok());
  EXPECT_EQ(again->read("n")["count"], 40);
}

}  // namespace
}  // namespace qb
