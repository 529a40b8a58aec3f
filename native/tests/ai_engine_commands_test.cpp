// init_ai and ask_ai as the pages call them, through the dispatcher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "ai/ai_engine.h"
#include "ai/assistant_texts.h"
#include "ai/knowledge_answer.h"
#include "state/app_state.h"
#include "support/console_capture.h"
#include "support/test_app.h"
#include "support/tiny_gguf.h"

namespace qb {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::StartsWith;

const json kAskParams = {{"question", "Why is my CPU so hot?"}};

std::string knowledge_reply(test::TestApp& f, const std::string& question) {
  return json(knowledge_answer(question, [&] { return current_model_info(*f.app()->state->ai); })).dump();
}

void break_model_lock(test::TestApp& f) {
  try {
    auto slot = f.app()->state->ai->model.lock();
    throw std::runtime_error("failure while holding the model");
  } catch (const std::runtime_error&) {
  }
}

TEST(AiEngineCommands, WithoutAModelInitAnswersFalseAndAskAnswersFromKnowledge) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  test::ConsoleCapture console;
  const auto init = f.invoke("init_ai");
  ASSERT_TRUE(init.ok) << init.text;
  EXPECT_EQ(init.text, "false");
  const auto answer = f.invoke("ask_ai", kAskParams);
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, knowledge_reply(f, "Why is my CPU so hot?"));
}

TEST(AiEngineCommands, WithATinyModelInitAnswersTrueAndAskRepeatsItsAnswer) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  test::write_tiny_model(f.data_models(), test::default_tiny_vocab(), {});
  test::ConsoleCapture console;
  const auto init = f.invoke("init_ai");
  ASSERT_TRUE(init.ok) << init.text;
  EXPECT_EQ(init.text, "true");
  const json ask = {{"question", "Why is my CPU so hot?"}, {"context", {{"cpu", {{"usage", 97}}}}}};
  const auto first = f.invoke("ask_ai", ask);
  const auto second = f.invoke("ask_ai", ask);
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.text, second.text);
  EXPECT_TRUE(json::parse(first.text).is_string());
  EXPECT_NE(first.text, knowledge_reply(f, "Why is my CPU so hot?"));
}

TEST(AiEngineCommands, AskBeforeAnyLoadAsksToWait) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  const auto answer = f.invoke("ask_ai", {{"question", "hello"}, {"context", nullptr}});
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, json(std::string(kStartingUpAnswer)).dump());
}

TEST(AiEngineCommands, AskWithoutAQuestionIsRefusedBeforeTheBody) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  for (const json& payload : {json::object(), json{{"question", 42}}}) {
    const auto answer = f.invoke("ask_ai", payload);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.text.find("question"), std::string::npos) << answer.text;
  }
}

TEST(AiEngineCommands, ABrokenModelLockFailsBothCommandsWithTheRuntimesText) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  test::write_tiny_model(f.data_models(), test::default_tiny_vocab(), {});
  test::ConsoleCapture console;
  ASSERT_EQ(f.invoke("init_ai").text, "true");
  break_model_lock(f);
  const auto aborted = AllOf(StartsWith("task "),
                             EndsWith(" panicked with message \"poisoned lock: another task failed inside\""));
  const auto init = f.invoke("init_ai");
  EXPECT_FALSE(init.ok);
  EXPECT_THAT(init.text, aborted);
  const auto answer = f.invoke("ask_ai", kAskParams);
  EXPECT_FALSE(answer.ok);
  EXPECT_THAT(answer.text, aborted);
}

}  // namespace
}  // namespace qb
