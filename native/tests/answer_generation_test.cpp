#include "ai/answer_generation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "ai/assistant_texts.h"
#include "ai/knowledge_answer.h"
#include "ai/model_loading.h"
#include "support/console_capture.h"
#include "support/engine_fixture.h"
#include "support/tiny_gguf.h"

namespace qb {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using test::kWordStart;
const std::string kQuestion = "How do I make my PC faster?";
const std::string kFallbackPrefix = "Kesta AI: inference failed, falling back: ";

// Installs `shape` as the data folder's model and loads it.
void load_model(test::EngineFixture& f, const test::TinyModelShape& shape,
                const test::TinyVocab& vocab = test::default_tiny_vocab()) {
  test::write_tiny_model(f.data_models(), vocab, shape);
  test::ConsoleCapture quiet;
  ASSERT_TRUE(load_local_model(*f.engine)) << testing::PrintToString(quiet.err());
}

test::TinyModelShape scripted(std::vector<std::string> chain) {
  test::TinyModelShape shape;
  shape.script = std::move(chain);
  return shape;
}

std::string expected_knowledge(AiEngine& engine, const std::string& question) {
  return knowledge_answer(question, [&] { return current_model_info(engine); });
}

TEST(BuildAnswerPrompt, FramesTheQuestionAfterTheSystemText) {
  const std::string expected = std::string(kSystemPrompt) + "\n\nUser: " + kQuestion + "\nAssistant:";
  EXPECT_EQ(build_answer_prompt(kQuestion, std::nullopt), expected);
  EXPECT_EQ(build_answer_prompt(kQuestion, json(nullptr)), expected);
  EXPECT_EQ(kSystemPrompt.find("Guidelines:"), 225u);
}

TEST(BuildAnswerPrompt, WritesTheContextAsSortedTwoSpaceJson) {
  const json context = json::parse(R"({"memory": {"total": 16, "available": 8}, "cpu": ["Ryzen", 8]})");
  const std::string expected = std::string(kSystemPrompt) +
                               "Current System Context:\n"
                               "{\n"
                               "  \"cpu\": [\n"
                               "    \"Ryzen\",\n"
                               "    8\n"
                               "  ],\n"
                               "  \"memory\": {\n"
                               "    \"available\": 8,\n"
                               "    \"total\": 16\n"
                               "  }\n"
                               "}\n\n"
                               "\n\nUser: hi\nAssistant:";
  EXPECT_EQ(build_answer_prompt("hi", context), expected);
}

TEST(GenerateAnswer, BeforeTheFirstLoadEndsItAsksToWait) {
  test::EngineFixture f;
  load_model(f, {});
  f.engine->ready.store(false);
  EXPECT_EQ(generate_answer(*f.engine, kQuestion, std::nullopt), kStartingUpAnswer);
}

TEST(GenerateAnswer, WithoutAModelAnswersFromKnowledgeSilently) {
  test::EngineFixture f;
  f.engine->ready.store(true);
  test::ConsoleCapture console;
  EXPECT_EQ(generate_answer(*f.engine, kQuestion, std::nullopt), expected_knowledge(*f.engine, kQuestion));
  EXPECT_THAT(console.err(), IsEmpty());
  EXPECT_THAT(console.out(), IsEmpty());
}

struct ScriptCase {
  const char* name;
  std::vector<std::string> chain;  // after the prompt's final ":"
  const char* answer;
};

class GenerateScriptedAnswer : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(GenerateScriptedAnswer, DecodesTheDrawnIdsTogether) {
  test::EngineFixture f;
  std::vector<std::string> chain = {":"};
  chain.insert(chain.end(), GetParam().chain.begin(), GetParam().chain.end());
  load_model(f, scripted(chain));
  test::ConsoleCapture console;
  EXPECT_EQ(generate_answer(*f.engine, kQuestion, std::nullopt), GetParam().answer);
  EXPECT_THAT(console.err(), IsEmpty());
}

const ScriptCase kScripts[] = {
    {"Words", {kWordStart + "Hello", kWordStart + "world", "</s>"}, "Hello world"},
    // Word starts survive and a character split over byte tokens comes out
    // whole only when the ids are decoded together.
    {"SplitCharacter", {kWordStart + "Hello", kWordStart + "w", "<0xC3>", "<0xB6>", "r", "l", "d", "</s>"},
     "Hello w\xC3\xB6rld"},
    // A special token before the stop adds nothing and does not stop.
    {"SpecialTokenInside", {kWordStart + "Hello", "<s>", kWordStart + "world", "</s>"}, "Hello world"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GenerateScriptedAnswer, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateAnswer, TheSameQuestionGetsTheSameAnswerWhateverCameBefore) {
  test::EngineFixture f;
  load_model(f, {});
  test::ConsoleCapture console;
  const json context = {{"cpu", "test"}};
  const auto first = generate_answer(*f.engine, kQuestion, context);
  const auto other = generate_answer(*f.engine, "Something else entirely", std::nullopt);
  const auto second = generate_answer(*f.engine, kQuestion, context);
  EXPECT_THAT(console.err(), IsEmpty());
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  EXPECT_NE(first, expected_knowledge(*f.engine, kQuestion));
}

TEST(GenerateAnswer, AStopTokenDrawnAtOnceFallsBackToKnowledge) {
  test::EngineFixture f;
  load_model(f, scripted({":", "</s>"}));
  test::ConsoleCapture console;
  EXPECT_EQ(generate_answer(*f.engine, kQuestion, std::nullopt), expected_knowledge(*f.engine, kQuestion));
  EXPECT_THAT(console.err(), ElementsAre(kFallbackPrefix + "model produced no output"));
}

TEST(GenerateAnswer, APromptLongerThanTheModelFallsBackToKnowledge) {
  test::EngineFixture f;
  test::TinyModelShape shape;
  shape.n_ctx = 64;
  load_model(f, shape);
  test::ConsoleCapture console;
  EXPECT_EQ(generate_answer(*f.engine, kQuestion, std::nullopt), expected_knowledge(*f.engine, kQuestion));
  ASSERT_EQ(console.err().size(), 1u);
  EXPECT_THAT(console.err()[0], StartsWith(kFallbackPrefix + "the sequence of "));
  EXPECT_THAT(console.err()[0], EndsWith(" tokens is longer than the model supports (64)"));
}

TEST(GenerateAnswer, AStoredPathWithoutAModelFallsBackToKnowledge) {
  test::EngineFixture f;
  f.engine->ready.store(true);
  **f.engine->model_file.lock() = f.data_models() / "kesta-ai-model.gguf";
  test::ConsoleCapture console;
  EXPECT_EQ(generate_answer(*f.engine, kQuestion, std::nullopt), expected_knowledge(*f.engine, kQuestion));
  EXPECT_THAT(console.err(), ElementsAre(kFallbackPrefix + "model not loaded"));
}

TEST(GenerateAnswer, ABrokenModelLockAbortsTheAnswer) {
  test::EngineFixture f;
  load_model(f, {});
  try {
    auto slot = f.engine->model.lock();
    throw std::runtime_error("failure while holding the model");
  } catch (const std::runtime_error&) {
  }
  EXPECT_THROW(generate_answer(*f.engine, kQuestion, std::nullopt), std::runtime_error);
}

TEST(RunAnswer, WithoutAStopTokenRunsTheFullTokenLimit) {
  test::EngineFixture f;
  const auto vocab = test::without_end_token(test::default_tiny_vocab());
  load_model(f, {}, vocab);
  auto slot = f.engine->model.lock();
  ASSERT_TRUE(slot.ok());
  auto answer = run_answer(***slot, build_answer_prompt(kQuestion, std::nullopt));
  ASSERT_TRUE(answer.ok()) << answer.error_text();
  EXPECT_EQ(answer->drawn.size(), static_cast<size_t>(kAnswerTokenLimit));
}

TEST(RunAnswer, TheStopIdEndsTheAnswerAndIsCountedAmongTheDrawn) {
  test::EngineFixture f;
  const auto vocab = test::default_tiny_vocab();
  load_model(f, scripted({":", kWordStart + "Hello", "</s>"}));
  auto slot = f.engine->model.lock();
  auto answer = run_answer(***slot, build_answer_prompt(kQuestion, std::nullopt));
  ASSERT_TRUE(answer.ok()) << answer.error_text();
  EXPECT_THAT(answer->drawn, ElementsAre(*vocab.id(kWordStart + "Hello"), *vocab.id("</s>")));
  EXPECT_EQ(answer->text, "Hello");
}

}  // namespace
}  // namespace qb
