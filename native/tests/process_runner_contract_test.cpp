// The process runner's contract (platform/process_runner.h), held against
// the runner of the system the tests run on: POSIX on Linux, Win32 on
// Windows. Every case starts qb-test-child (tests/support/programs), built
// for that system beside the tests.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "support/native_platform.h"
#include "support/scratch_dir.h"

namespace qb {
namespace {

constexpr const char* kChild = "qb-test-child";

Result<ProcessOutput> run_child(const std::vector<std::string>& args,
                                std::chrono::milliseconds limit = kDefaultProcessTimeLimit) {
  return test::runner_for_test_programs()->run({kChild, args, limit});
}

TEST(ProcessRunnerContract, ExitCodeAndBothStreamsAsRawBytes) {
  struct Case {
    std::vector<std::string> args;
    uint32_t exit_code;
    std::string out, err;
  };
  const Case cases[] = {
      {{"print", "out\n", "err", "7"}, 7, "out\n", "err"},
      {{"print", "", "", "0"}, 0, "", ""},
      {{"print", "line\r\nnext\n", "  message \n", "2"}, 2, "line\r\nnext\n", "  message \n"},
      // Exit codes are unsigned 32-bit on Windows, 0-255 elsewhere.
      {{"print", "x", "", "255"}, 255, "x", ""},
      // Bytes that are not UTF-8 come back untouched: decoding is the caller's.
      {{"hex", "ff6f6bc0"}, 0, "\xFFok\xC0", ""},
  };
  for (const Case& c : cases) {
    auto r = run_child(c.args);
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(r->exit_code, c.exit_code) << c.args[1];
    EXPECT_EQ(r->stdout_bytes, c.out);
    EXPECT_EQ(r->stderr_bytes, c.err);
  }
}

TEST(ProcessRunnerContract, EachArgumentArrivesWhole) {
  // Quoting on Windows follows the C runtime's rules: spaces, empty
  // arguments, quotes and backslashes before quotes or at the end.
  const std::vector<std::string> args = {"args",      "two words", "",         "quote\"d", "back\\slash",
                                         "ends\\",    "both \\\"", "\\\\srv\\share x", "tab\there", "$HOME %PATH%",
                                         "caf\xC3\xA9"};
  auto r = run_child(args);
  ASSERT_TRUE(r.ok()) << r.error_text();
  std::string expected;
  for (size_t i = 1; i < args.size(); ++i) expected += "[" + args[i] + "]";
  EXPECT_EQ(r->stdout_bytes, expected);
}

TEST(ProcessRunnerContract, StandardInputIsAtItsEndAtOnce) {
  auto r = run_child({"stdin"});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->stdout_bytes, "read 0");
}

TEST(ProcessRunnerContract, BothPipesDrainAtOnce) {
  // Far more than a pipe holds on each stream, written in turns: a runner
  // that read one stream to its end first would never finish.
  auto r = run_child({"flood", "3000000", "2500000"}, std::chrono::seconds(60));
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->stdout_bytes, std::string(3000000, 'a'));
  EXPECT_EQ(r->stderr_bytes, std::string(2500000, 'b'));
}

TEST(ProcessRunnerContract, MissingProgramFailsWithTheSystemsText) {
  auto r = test::runner_for_test_programs()->run({"qb-no-such-program-3f9c", {"x"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), test::missing_program_text());
}

TEST(ProcessRunnerContract, ProgramPastItsLimitIsEndedWithItsChild) {
  test::ScratchDir dir;
  const auto pid_file = dir / "pids";
  // Room for two process starts on a loaded machine (under Wine each takes
  // a good part of a second) before the limit ends them.
  auto r = run_child({"hang", test::native_path(pid_file)}, std::chrono::seconds(8));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "qb-test-child did not finish within 8 seconds and was ended");
  std::ifstream in(pid_file);
  uint64_t own = 0, child = 0;
  ASSERT_TRUE(in >> own >> child) << "the program did not start its child in time";
  EXPECT_TRUE(test::process_ended(own, std::chrono::seconds(5))) << "the program survived";
  EXPECT_TRUE(test::process_ended(child, std::chrono::seconds(5))) << "its child survived";
}

TEST(ProcessRunnerContract, RunsFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> outputs(6);
  for (size_t i = 0; i < outputs.size(); ++i) {
    threads.emplace_back([&, i] {
      auto r = run_child({"print", std::to_string(i), "", "0"});
      outputs[i] = r.ok() ? r->stdout_bytes : r.error_text();
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], std::to_string(i));
}

}  // namespace
}  // namespace qb
