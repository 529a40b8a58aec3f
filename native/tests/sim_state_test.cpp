#include "platform/sim/sim_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/regular_file.h"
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

// A file cut short, with a broken byte, or with anything after its value
// (a NUL included) is refused with the reader's reason and the byte, and
// kept as it was rather than rewritten without its tail.
TEST(SimState, AFileThatIsNotJsonSaysWhyAndWhereAndStaysAsItWas) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"plans": [{"name": "Bal)", " is not valid JSON at byte 24: "},
      {"{\"plans\": [{\"name\": \"B\xC3(\"}]}"s, " is not valid JSON at byte 24: "},
      {"{\"plans\": []}\0garbage"s, " is not valid JSON at byte 14: "},
      {"[]"s, " is not a JSON object"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    std::ofstream(dir.path() / "power.json", std::ios::binary) << c.text;
    auto state = SimState::open(dir.path(), SimSeed::Defaults);
    auto r = (*state)->define_area("power", [](json&) {});
    ASSERT_FALSE(r.ok()) << c.text;
    const std::string start = "the simulated machine state file " + (dir.path() / "power.json").string() + c.error;
    EXPECT_EQ(r.error_text().substr(0, start.size()), start) << r.error_text();
    std::ifstream in(dir.path() / "power.json", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.text);
  }
}

TEST(SimState, AFileOfTheWrongShapeOrTooDeepIsAnErrorAndStaysAsItWas) {
  using namespace sim_shape;
  const SimShape shape = object({{"plans", list_of(object({{"name", text()}}))}});
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"plans":[{"name":"Balanced"},{"name":7}]})",
       " holds a value of the wrong kind at plans[1].name: expected text, found a whole number"},
      {R"({"plans":{"name":"Balanced"}})", " holds a value of the wrong kind at plans: expected a list, found an object"},
      {R"({"plans":[],"other":)" + deep + "}", " is JSON nested deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    std::ofstream(dir.path() / "power.json") << c.text;
    auto state = SimState::open(dir.path(), SimSeed::Defaults);
    auto r = (*state)->define_area("power", [](json&) {}, shape);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error_text(), "the simulated machine state file " + (dir.path() / "power.json").string() + c.error);
    std::ifstream in(dir.path() / "power.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.text);
  }
  // Members the shape does not name, and those it names but the file lacks,
  // are left alone.
  test::ScratchDir dir;
  std::ofstream(dir.path() / "power.json") << R"({"note":5,"plans":[{"id":1}]})";
  auto state = SimState::open(dir.path(), SimSeed::Defaults);
  EXPECT_TRUE((*state)->define_area("power", [](json&) {}, shape).ok());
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

// The state the fuzz target keeps in memory reads its texts as the files
// are read (same checks, same errors), seeds and changes areas as on disk,
// and never touches the folder.
TEST(SimState, InMemoryReadsTextsAsFilesAndWritesNothing) {
  using namespace sim_shape;
  const SimShape shape = object({{"plans", list_of(object({{"name", text()}}))}});
  test::ScratchDir dir;
  const auto folder = dir.path() / "state";
  auto state = SimState::in_memory(folder, SimSeed::Defaults,
                                   {{"power", R"({"plans":[{"name":"Balanced"}]})"},
                                    {"bad", R"({"plans":[{"name":7}]})"},
                                    {"cut", R"({"plans": [)"}});
  ASSERT_TRUE(state->define_area("power", [](json& d) { d["seeded"] = true; }, shape).ok());
  EXPECT_EQ(state->read("power"), json::parse(R"({"plans":[{"name":"Balanced"}]})"));
  auto bad = state->define_area("bad", nullptr, shape);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "the simulated machine state file " + (folder / "bad.json").string() +
                                  " holds a value of the wrong kind at plans[0].name: expected text, found a whole number");
  auto cut = state->define_area("cut", nullptr);
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error_text().find(" is not valid JSON at byte "), std::string::npos) << cut.error_text();

  ASSERT_TRUE(state->define_area("fresh", [](json& d) { d["seeded"] = true; }).ok());
  EXPECT_EQ(state->read("fresh"), json::parse(R"({"seeded":true})"));
  ASSERT_TRUE(state->update("power", [](json& d) { d["plans"].push_back({{"name", "High performance"}}); }).ok());
  EXPECT_EQ(state->read("power")["plans"].size(), 2u);
  EXPECT_THROW((void)state->update("power", [](json& d) {
    d["half"] = true;
    throw std::runtime_error("boom");
  }), std::runtime_error);
  EXPECT_FALSE(state->read("power").contains("half"));
  EXPECT_FALSE(state->update("unknown", [](json&) {}).ok());
  EXPECT_FALSE(std::filesystem::exists(folder));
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

// Two SimStates on one folder stand for two processes: each keeps its own
// copy and takes the folder's lock through its own open file.
TEST(SimState, HandlesOnOneFolderSeeAndKeepEachOthersChanges) {
  test::ScratchDir dir;
  auto app = *SimState::open(dir.path(), SimSeed::Empty, false);
  auto tool = *SimState::open(dir.path(), SimSeed::Empty, false);
  ASSERT_TRUE(app->define_area("registry", nullptr).ok());
  ASSERT_TRUE(tool->define_area("registry", nullptr).ok());

  ASSERT_TRUE(app->update("registry", [](json& d) { d["a"] = 1; }).ok());
  EXPECT_EQ(tool->read("registry"), (json{{"a", 1}}));
  ASSERT_TRUE(tool->update("registry", [](json& d) { d["b"] = 2; }).ok());
  // The app's next change is made to the document the tool left.
  ASSERT_TRUE(app->update("registry", [](json& d) { d["c"] = 3; }).ok());
  const json all = {{"a", 1}, {"b", 2}, {"c", 3}};
  EXPECT_EQ(app->read("registry"), all);
  bool viewed = false;
  tool->view("registry", [&](const json& d) { viewed = d == all; });
  EXPECT_TRUE(viewed);

  // A file rewritten in place (an editor, a test) is read again too.
  std::ofstream(dir.path() / "registry.json", std::ios::trunc) << R"({"edited": true, "longer": "than before"})";
  EXPECT_EQ(app->read("registry"), (json{{"edited", true}, {"longer", "than before"}}));
}

TEST(SimState, ManyWritersChangingDifferentMembersAtOnceLoseNothing) {
  test::ScratchDir dir;
  constexpr int kWriters = 4, kChanges = 40;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      auto state = *SimState::open(dir.path(), SimSeed::Empty, false);
      ASSERT_TRUE(state->define_area("registry", nullptr).ok());
      const std::string mine = "writer" + std::to_string(w);
      for (int i = 0; i < kChanges; ++i) {
        ASSERT_TRUE(state->update("registry", [&](json& d) { d[mine] = d.value(mine, 0) + 1; }).ok());
      }
    });
  }
  for (auto& t : writers) t.join();
  auto state = *SimState::open(dir.path(), SimSeed::Empty);
  ASSERT_TRUE(state->define_area("registry", nullptr).ok());
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(state->read("registry")["writer" + std::to_string(w)], kChanges) << w;
}

TEST(SimState, AFileAnotherWriterLeftBrokenIsNeitherUsedNorWrittenOver) {
  test::ScratchDir dir;
  auto state = *SimState::open(dir.path(), SimSeed::Empty, false);
  ASSERT_TRUE(state->define_area("power", nullptr, sim_shape::object({{"plan", sim_shape::text()}})).ok());
  ASSERT_TRUE(state->update("power", [](json& d) { d["plan"] = "Balanced"; }).ok());
  const auto path = dir.path() / "power.json";
  std::filesystem::remove(path);
  std::ofstream(path) << R"({"plan": 7})";

  auto changed = state->update("power", [](json& d) { d["plan"] = "Ultimate"; });
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error_text(), "the simulated machine state file " + path.string() +
                                      " holds a value of the wrong kind at plan: expected text, found a whole number");
  std::ifstream in(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), R"({"plan": 7})");
  // Readers go on with the document as it was last read.
  EXPECT_EQ(state->read("power"), (json{{"plan", "Balanced"}}));
}

TEST(SimState, OnlyAPlainFileWithinTheBoundIsAStateFile) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::string refusal;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, " is not a regular file"},
      {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       " is not a regular file"},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, " is not a regular file"},
      {"a file of 64 MiB and one byte",
       [](const std::filesystem::path& p) {
         std::ofstream(p) << "{}";
         std::filesystem::resize_file(p, kMaxKeptFileBytes + 1);
       },
       " is larger than 67108864 bytes"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    const auto path = dir.path() / "registry.json";
    c.make(path);
    const auto before = std::filesystem::symlink_status(path).type();
    auto state = *SimState::open(dir.path(), SimSeed::Defaults);
    auto r = state->define_area("registry", [](json& d) { d["seeded"] = true; });
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error_text(), "the simulated machine state file " + path.string() + c.refusal) << c.what;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << c.what;
    EXPECT_FALSE(state->has_area("registry"));
  }
  // Exactly the bound is still read.
  test::ScratchDir dir;
  std::ofstream(dir.path() / "power.json") << "{}" << std::string(kMaxKeptFileBytes - 2, ' ');
  auto state = *SimState::open(dir.path(), SimSeed::Defaults);
  EXPECT_TRUE(state->define_area("power", nullptr).ok());
}

}  // namespace
}  // namespace qb
