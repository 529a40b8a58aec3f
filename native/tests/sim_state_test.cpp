#include "platform/sim/sim_state.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The id of a process that has ended (and been reaped).
pid_t ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(SimState, OpeningRemovesTemporaryFilesOfWritersThatAreGone) {
  test::ScratchDir dir;
  test::ScratchDir outside;
  const std::string dead = std::to_string(ended_process_id());
  const std::string self = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  std::ofstream(outside.path() / "precious.json") << "{}";
  const std::filesystem::path removed[] = {
      dir.path() / ("registry.json.tmp-" + dead + "-0"),
      dir.path() / ("power.json.tmp-" + dead + "-17"),
      dir.path() / ("machine.json.tmp-" + dead + "-3"),  // a link: the link goes, not its target
  };
  const std::filesystem::path kept[] = {
      dir.path() / "registry.json",
      dir.path() / ("registry.json.tmp-" + self + "-0"),    // this process may still rename it
      dir.path() / ("registry.json.tmp-" + parent + "-0"),  // so may a process still running
      dir.path() / ("notes.txt.tmp-" + dead + "-0"),        // not a state file's temporary
      dir.path() / ("registry.json.tmp-" + dead),
      dir.path() / ("registry.json.tmp-" + dead + "-x"),
      dir.path() / (".json.tmp-" + dead + "-0"),
  };
  std::ofstream(removed[0]) << "{\"half";
  std::ofstream(removed[1]) << "{}";
  std::filesystem::create_symlink(outside.path() / "precious.json", removed[2]);
  for (const auto& p : kept) std::ofstream(p) << "{}";

  ASSERT_TRUE(SimState::open(dir.path(), SimSeed::Empty).ok());
  for (const auto& p : removed) EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(p))) << p;
  for (const auto& p : kept) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  EXPECT_TRUE(std::filesystem::exists(outside.path() / "precious.json"));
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
