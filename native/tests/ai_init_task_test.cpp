#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "ai/ai_engine.h"
#include "app/ai_init_task.h"
#include "state/app_state.h"
#include "support/console_capture.h"
#include "support/test_app.h"
#include "support/tiny_gguf.h"

namespace qb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::EndsWith;
using ::testing::StartsWith;

bool monitoring(test::TestApp& f) { return (*f.app()->state->monitor->lock())->is_monitoring(); }

TEST(AiInitTask, WithoutAModelSettlesInKnowledgeMode) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  test::ConsoleCapture console;
  ai_init_task(f.app());
  EXPECT_THAT(console.out(), ElementsAre("Kesta AI: no GGUF model found, using rules-based assistant",
                                         "Kesta AI running in built-in knowledge mode"));
  EXPECT_THAT(console.err(), IsEmpty());
  EXPECT_TRUE(monitoring(f));
  EXPECT_TRUE(f.app()->state->ai->ready.load());
}

TEST(AiInitTask, WithAModelReportsSuccess) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  const auto path = test::write_tiny_model(f.data_models(), test::default_tiny_vocab(), {});
  test::ConsoleCapture console;
  ai_init_task(f.app());
  EXPECT_THAT(console.out(),
              ElementsAre("Kesta AI: model loaded from " + path.string(), "Kesta AI initialized successfully"));
  EXPECT_EQ(current_model_info(*f.app()->state->ai), path);
}

TEST(AiInitTask, AFailedLoadReportsTheFailureAndKnowledgeMode) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  test::write_tiny_model(f.data_models(), test::default_tiny_vocab(), {});
  try {
    auto slot = f.app()->state->ai->model.lock();
    throw std::runtime_error("failure while holding the model");
  } catch (const std::runtime_error&) {
  }
  test::ConsoleCapture console;
  ai_init_task(f.app());
  ASSERT_EQ(console.err().size(), 1u);
  EXPECT_THAT(console.err()[0], StartsWith("Kesta AI init task failed: task "));
  EXPECT_THAT(console.err()[0], EndsWith(" panicked with message \"poisoned lock: another task failed inside\""));
  EXPECT_THAT(console.out(), ElementsAre("Kesta AI running in built-in knowledge mode"));
}

TEST(AiInitTask, ABrokenMonitorLockEndsTheTaskBeforeAnyLoad) {
  test::TestApp f(nullptr, test::TestApp::Output::shown);
  try {
    auto monitor = f.app()->state->monitor->lock();
    throw std::runtime_error("failure while holding the monitor");
  } catch (const std::runtime_error&) {
  }
  test::ConsoleCapture console;
  EXPECT_THROW(ai_init_task(f.app()), std::runtime_error);
  EXPECT_THAT(console.out(), IsEmpty());
  EXPECT_FALSE(f.app()->state->ai->ready.load());
}

}  // namespace
}  // namespace qb
