/*
 * Covers how a model is found and loaded. find_model_file picks a .gguf entry in a folder by its
 * naming rules, and tokenizer_path_for_model points at tokenizer.json beside that entry.
 * load_local_model searches the resource models folder before the data models folder. It writes
 * exactly one console line per call and fills the engine's model and model_file slots.
 * EngineFixture supplies an engine with those folders, ConsoleCapture records stdout and stderr
 * lines, and the tiny_gguf helpers write a small valid model with its tokenizer. Every outcome
 * must leave ready set, and a failed load must keep whatever model was already in place.
 */
#include "ai/model_loading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/console_capture.h"
#include "support/engine_fixture.h"
#include "support/scratch_dir.h"
#include "support/tiny_gguf.h"

namespace qb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Creates any missing parent folders, then writes content to the file, replacing any existing
// file. The temporary stream closes at the end of the statement, so the file is complete before
// the next step.
void touch(const std::filesystem::path& path, const std::string& content = "") {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// True only when the model lock can be taken and the optional it guards holds a model. A broken
// lock yields false here instead of throwing.
bool model_slot_filled(AiEngine& engine) {
  auto slot = engine.model.lock();
  return slot.ok() && (*slot)->has_value();
}

// Each entry in files is created as an empty file and each entry in folders as a directory.
// expected is relative to the scratch folder.
struct FindCase {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  const char* expected;  // empty: nothing found
};

class FindModelFile : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindModelFile, ChoosesByTheNamingRules) {
  test::ScratchDir dir;
  for (const auto& f : GetParam().files) touch(dir / f);
  for (const auto& f : GetParam().folders) std::filesystem::create_directories(dir / f);
  const auto found = find_model_file(dir.path());
  if (std::string(GetParam().expected).empty()) {
    // The streamed path is built only when the expectation fails, and at that point found holds a
    // value, so it names the entry that was wrongly chosen.
    EXPECT_FALSE(found.has_value()) << found->string();
  } else {
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, dir / GetParam().expected);
  }
}

// The preferred name wins whatever else is present, even when it is a directory. The extension
// matches in any case, but only the last one counts. ".gguf" has an empty extension under
// std::filesystem rules, and a directory with a .gguf extension still counts as a model entry.
const FindCase kFindCases[] = {
    {"PreferredNameWins", {"a.gguf", "kesta-ai-model.gguf", "z.gguf"}, {}, "kesta-ai-model.gguf"},
    {"ExtensionInAnyCase", {"Model.GGUF", "notes.txt"}, {}, "Model.GGUF"},
    {"OnlyTheLastExtensionCounts", {"model.gguf.bak"}, {}, ""},
    {"NameWithoutStemIsNoExtension", {".gguf"}, {}, ""},
    {"NothingThatLooksLikeAModel", {"readme.txt", "gguf"}, {}, ""},
    {"EmptyFolder", {}, {}, ""},
    {"PreferredNameOfAnyKind", {"a.gguf"}, {"kesta-ai-model.gguf"}, "kesta-ai-model.gguf"},
    {"FolderWithTheExtension", {}, {"weights.gguf"}, "weights.gguf"},
};

// Each generated test name comes from the case's name field, so names must stay unique and made of
// identifier characters.
INSTANTIATE_TEST_SUITE_P(Cases, FindModelFile, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindModelFileFolder, AMissingFolderHoldsNoModel) {
  test::ScratchDir dir;
  // A folder that does not exist yields nullopt rather than an error.
  EXPECT_FALSE(find_model_file(dir / "absent").has_value());
}

TEST(TokenizerPathForModel, ReplacesTheLastComponent) {
  // Only the file name is replaced and the parent is kept, whatever the case of the extension:
  // "models/x.GGUF" becomes "models/tokenizer.json".
  EXPECT_EQ(tokenizer_path_for_model("/models/kesta-ai-model.gguf"), std::filesystem::path("/models/tokenizer.json"));
  EXPECT_EQ(tokenizer_path_for_model("models/x.GGUF"), std::filesystem::path("models/tokenizer.json"));
}

// Finding no model is not a failure line. The data models folder is created, ready is still set,
// and both slots stay empty.
TEST(LoadLocalModel, WithoutAModelCreatesTheDataFolderAndStaysInKnowledgeMode) {
  test::EngineFixture f;
  test::ConsoleCapture console;
  EXPECT_FALSE(load_local_model(*f.engine));
  EXPECT_THAT(console.out(), ElementsAre("Kesta AI: no GGUF model found, using rules-based assistant"));
  EXPECT_THAT(console.err(), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(f.data_models()));
  EXPECT_TRUE(f.engine->ready.load());
  EXPECT_FALSE(current_model_info(*f.engine).has_value());
  EXPECT_FALSE(model_slot_filled(*f.engine));
}

TEST(LoadLocalModel, LoadsTheDataFolderModelAndStoresItsPath) {
  test::EngineFixture f;
  const auto path = f.install_tiny_model();
  test::ConsoleCapture console;
  EXPECT_TRUE(load_local_model(*f.engine));
  EXPECT_THAT(console.out(), ElementsAre("Kesta AI: model loaded from " + path.string()));
  EXPECT_THAT(console.err(), IsEmpty());
  EXPECT_EQ(current_model_info(*f.engine), path);
  EXPECT_TRUE(model_slot_filled(*f.engine));
  EXPECT_TRUE(f.engine->ready.load());
}

// An empty resource folder does not end the search, so the data folder's model is loaded.
TEST(LoadLocalModel, AnEmptyResourceFolderFallsThroughToTheDataFolder) {
  test::EngineFixture f;
  std::filesystem::create_directories(f.resource_models());
  const auto path = f.install_tiny_model();
  test::ConsoleCapture console;
  EXPECT_TRUE(load_local_model(*f.engine));
  EXPECT_EQ(current_model_info(*f.engine), path);
}

// With valid models in both folders, the bundled one in the resource folder is chosen.
TEST(LoadLocalModel, TheResourceFolderComesFirst) {
  test::EngineFixture f;
  f.install_tiny_model();
  const auto bundled = test::write_tiny_model(f.resource_models(), test::default_tiny_vocab(), {}, "bundled.gguf");
  test::ConsoleCapture console;
  EXPECT_TRUE(load_local_model(*f.engine));
  EXPECT_EQ(current_model_info(*f.engine), bundled);
}

// A resource model that fails to load ends the search, and the valid data-folder model is not
// tried. The failure is written once to stderr and nothing goes to stdout.
TEST(LoadLocalModel, ABrokenResourceModelIsNotReplacedByTheDataFolderModel) {
  test::EngineFixture f;
  f.install_tiny_model();
  touch(f.resource_models() / "kesta-ai-model.gguf", "this is not a model");
  test::ConsoleCapture console;
  EXPECT_FALSE(load_local_model(*f.engine));
  EXPECT_THAT(console.err(), ElementsAre("Kesta AI: failed to load model: not a GGUF file (bad magic)"));
  EXPECT_THAT(console.out(), IsEmpty());
  EXPECT_FALSE(current_model_info(*f.engine).has_value());
  EXPECT_TRUE(f.engine->ready.load());
}

// prepare lays out the data models folder before the load. error must start the failure line after
// its fixed prefix.
struct FailureCase {
  const char* name;
  void (*prepare)(const test::EngineFixture&);
  const char* error;  // the failure line's text after the prefix; {models}: the models folder
};

class LoadLocalModelFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadLocalModelFailure, WritesTheFailureLineAndKeepsTheSlots) {
  test::EngineFixture f;
  GetParam().prepare(f);
  test::ConsoleCapture console;
  EXPECT_FALSE(load_local_model(*f.engine));
  ASSERT_EQ(console.err().size(), 1u) << testing::PrintToString(console.err());
  std::string error = GetParam().error;
  // Only the first {models} is replaced; 8 is the length of that marker.
  if (const auto at = error.find("{models}"); at != std::string::npos) error.replace(at, 8, f.data_models().string());
  // This is a prefix match, so errors that add detail after the listed text, such as the
  // tokenizer's reason, still match.
  EXPECT_THAT(console.err()[0], StartsWith("Kesta AI: failed to load model: " + error));
  EXPECT_THAT(console.out(), IsEmpty());
  EXPECT_FALSE(model_slot_filled(*f.engine));
  EXPECT_FALSE(current_model_info(*f.engine).has_value());
  EXPECT_TRUE(f.engine->ready.load());
}

// The cases cover bad magic, an empty file, and a directory, FIFO or symlink to a device standing
// where the model should be. Those last three are refused as not regular files, so the link's
// target type is what is checked. The rest are a file cut in half so that its last tensor passes
// the end, and a tokenizer that is missing or not valid JSON.
const FailureCase kFailures[] = {
    {"NotGguf", [](const test::EngineFixture& f) { touch(f.data_models() / "model.gguf", "GGML, not GGUF"); },
     "not a GGUF file (bad magic)"},
    {"EmptyFile", [](const test::EngineFixture& f) { touch(f.data_models() / "model.gguf"); },
     "the file ends inside the file header"},
    {"SubFolderNamedLikeAModel",
     [](const test::EngineFixture& f) { std::filesystem::create_directories(f.data_models() / "kesta-ai-model.gguf"); },
     "{models}/kesta-ai-model.gguf is not a regular file"},
    {"PipeNamedLikeAModel",
     [](const test::EngineFixture& f) {
       std::filesystem::create_directories(f.data_models());
       ASSERT_EQ(::mkfifo((f.data_models() / "kesta-ai-model.gguf").c_str(), 0600), 0);
     },
     "{models}/kesta-ai-model.gguf is not a regular file"},
    {"LinkToADeviceNamedLikeAModel",
     [](const test::EngineFixture& f) {
       std::filesystem::create_directories(f.data_models());
       std::filesystem::create_symlink("/dev/zero", f.data_models() / "model.gguf");
     },
     "{models}/model.gguf is not a regular file"},
    {"TruncatedModel",
     [](const test::EngineFixture& f) {
       const auto path = f.install_tiny_model();
       std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
     },
     "tensor 'output.weight' lies beyond the end of the file"},
    {"MissingTokenizer",
     [](const test::EngineFixture& f) {
       f.install_tiny_model();
       std::filesystem::remove(f.data_models() / "tokenizer.json");
     },
     "failed to load tokenizer at "},
    {"UnreadableTokenizer",
     [](const test::EngineFixture& f) {
       f.install_tiny_model();
       touch(f.data_models() / "tokenizer.json", "{ not json");
     },
     "failed to load tokenizer at "},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadLocalModelFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The full line is the prefix, the tokenizer path, ": ", and then a non-empty reason from the
// tokenizer loader.
TEST(LoadLocalModel, TheTokenizerErrorNamesThePathAndTheReason) {
  test::EngineFixture f;
  f.install_tiny_model();
  const auto tokenizer = f.data_models() / "tokenizer.json";
  std::filesystem::remove(tokenizer);
  test::ConsoleCapture console;
  EXPECT_FALSE(load_local_model(*f.engine));
  const std::string prefix = "Kesta AI: failed to load model: failed to load tokenizer at " + tokenizer.string() + ": ";
  ASSERT_EQ(console.err().size(), 1u);
  EXPECT_THAT(console.err()[0], StartsWith(prefix));
  EXPECT_GT(console.err()[0].size(), prefix.size());
}

// The byte count comes from one unrestricted load's loaded_model_bytes. One byte short is refused,
// exactly enough loads, so the check allows needed equal to free. An unknown free amount skips the
// check entirely.
TEST(LoadLocalModel, AModelLargerThanTheFreeMemoryIsRefusedBeforeItIsBuilt) {
  // What the tiny model takes, learnt from one load without a limit.
  uint64_t needed = 0;
  {
    test::EngineFixture f;
    f.install_tiny_model();
    test::ConsoleCapture console;
    ASSERT_TRUE(load_local_model(*f.engine));
    needed = f.engine->loaded_model_bytes.load();
  }
  ASSERT_GT(needed, 0u);

  struct Case {
    const char* name;
    std::optional<uint64_t> free;
    bool loads;
  };
  const Case cases[] = {
      {"one byte short", needed - 1, false},
      {"just enough", needed, true},
      {"the machine cannot say", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::EngineFixture f;
    f.install_tiny_model();
    // Replaces the engine's memory probe with one that returns this case's value, captured by
    // copy.
    f.engine->available_memory = [free = c.free] { return free; };
    test::ConsoleCapture console;
    EXPECT_EQ(load_local_model(*f.engine), c.loads);
    EXPECT_EQ(model_slot_filled(*f.engine), c.loads);
    EXPECT_TRUE(f.engine->ready.load());
    if (!c.loads) {
      // The message rounds the need up and the free amount down to whole MiB. For example,
      // 3,000,000 bytes needed becomes (3,000,000 + 1,048,575) >> 20 = 3 MiB, while 2,999,999
      // bytes free becomes 2 MiB.
      const uint64_t needed_mib = (needed + (1u << 20) - 1) >> 20, free_mib = *c.free >> 20;
      EXPECT_THAT(console.err(), ElementsAre("Kesta AI: failed to load model: the model needs " +
                                             std::to_string(needed_mib) +
                                             " MiB of memory for its weights and attention cache, but only " +
                                             std::to_string(free_mib) + " MiB is available"));
    }
  }
}

// Even with zero free memory reported, reloading the same model succeeds, because the loaded
// model's bytes count as available. A model with n_embd 256 needs more than that and is refused,
// so the first model and its path stay.
TEST(LoadLocalModel, AReloadCountsTheModelItReplacesAsFree) {
  // Three loads run at start; the later ones find the first one's model
  // holding the memory they need, and must not refuse it for that.
  test::EngineFixture f;
  const auto path = f.install_tiny_model();
  {
    test::ConsoleCapture console;
    ASSERT_TRUE(load_local_model(*f.engine));
    f.engine->available_memory = [] { return std::optional<uint64_t>(0); };
    EXPECT_TRUE(load_local_model(*f.engine));
    EXPECT_THAT(console.err(), IsEmpty());
  }
  // A larger model than the one loaded still needs the difference.
  test::TinyModelShape wider;
  wider.n_embd = 256;
  test::write_tiny_model(f.data_models(), test::default_tiny_vocab(), wider);
  test::ConsoleCapture console;
  EXPECT_FALSE(load_local_model(*f.engine));
  EXPECT_THAT(console.err(), ElementsAre(StartsWith("Kesta AI: failed to load model: the model needs ")));
  EXPECT_EQ(current_model_info(*f.engine), path);
  EXPECT_TRUE(model_slot_filled(*f.engine));
}

// Each call builds new weights even for an unchanged file, so the pointer differs and two success
// lines are written. first is only compared, never dereferenced.
TEST(LoadLocalModel, EveryCallLoadsAgainAndReplacesTheModel) {
  test::EngineFixture f;
  f.install_tiny_model();
  test::ConsoleCapture console;
  ASSERT_TRUE(load_local_model(*f.engine));
  const ModelWeights* first = nullptr;
  {
    auto slot = f.engine->model.lock();
    first = (**slot)->weights.get();
  }
  ASSERT_TRUE(load_local_model(*f.engine));
  auto slot = f.engine->model.lock();
  EXPECT_NE((**slot)->weights.get(), first);
  EXPECT_EQ(console.out().size(), 2u);
}

// When the model file is gone, the call reports no model found, but the slots keep the earlier
// model and its path.
TEST(LoadLocalModel, ARemovedModelFileLeavesTheLoadedModelInPlace) {
  test::EngineFixture f;
  const auto path = f.install_tiny_model();
  test::ConsoleCapture console;
  ASSERT_TRUE(load_local_model(*f.engine));
  std::filesystem::remove(path);
  EXPECT_FALSE(load_local_model(*f.engine));
  EXPECT_EQ(console.out().back(), "Kesta AI: no GGUF model found, using rules-based assistant");
  EXPECT_EQ(current_model_info(*f.engine), path);
  EXPECT_TRUE(model_slot_filled(*f.engine));
}

// Three loads run concurrently: all report success, three success lines are written, and one model
// with the installed path remains at the end.
TEST(LoadLocalModel, LoadsStartedTogetherAllSucceedAndOneModelRemains) {
  test::EngineFixture f;
  const auto path = f.install_tiny_model();
  test::ConsoleCapture console;
  std::vector<std::thread> loads;
  std::atomic<int> loaded{0};
  for (int i = 0; i < 3; ++i) loads.emplace_back([&] { loaded += load_local_model(*f.engine) ? 1 : 0; });
  for (auto& t : loads) t.join();
  EXPECT_EQ(loaded.load(), 3);
  EXPECT_EQ(console.out().size(), 3u);
  EXPECT_EQ(current_model_info(*f.engine), path);
  EXPECT_TRUE(model_slot_filled(*f.engine));
}

// The guard is released by a thrown exception, which the lock records as broken. The next
// load_local_model then throws runtime_error instead of writing a failure line, and no path is
// stored.
TEST(LoadLocalModel, ABrokenModelLockAbortsTheLoad) {
  test::EngineFixture f;
  f.install_tiny_model();
  try {
    auto slot = f.engine->model.lock();
    throw std::runtime_error("failure while holding the model");
  } catch (const std::runtime_error&) {
  }
  test::ConsoleCapture console;
  EXPECT_THROW(load_local_model(*f.engine), std::runtime_error);
  EXPECT_FALSE(current_model_info(*f.engine).has_value());
}

// The same broken-lock rule holds for the model_file lock: current_model_info throws rather than
// returning nullopt.
TEST(CurrentModelInfo, ABrokenPathLockAbortsTheCaller) {
  test::EngineFixture f;
  try {
    auto slot = f.engine->model_file.lock();
    throw std::runtime_error("failure while holding the path");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THROW(current_model_info(*f.engine), std::runtime_error);
}

}  // namespace
}  // namespace qb
