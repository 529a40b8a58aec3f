/*
 * Runs real shell children through PosixProcessRunner to pin down behaviour that only POSIX
 * decides. It checks the exit code reported for a child killed by a signal, and that the time
 * limit still holds after the child drops its output pipes. It also checks that any program path
 * leading outside the runner's folder is refused. The last case checks the wording of time-limit
 * messages, which switch from seconds to milliseconds.
 */
#include "platform/posix/posix_process_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

// What only a POSIX system stages: signals, and the search of PATH or of
// the runner's one folder. The cases every runner shares are in
// process_runner_contract_test.cpp.
namespace qb {
namespace {

// Builds a fresh runner on each call, so no state carries between tests, and runs the script
// through sh -c; the limit defaults to kDefaultProcessTimeLimit.
Result<ProcessOutput> sh(const std::string& script, std::chrono::milliseconds limit = kDefaultProcessTimeLimit) {
  PosixProcessRunner runner;
  return runner.run({"sh", {"-c", script}, limit});
}

TEST(PosixProcessRunner, SignalledChildAnswers128PlusTheSignal) {
  // $$ is the shell's own process id, so the shell signals itself and never reaches a normal exit.
  auto r = sh("kill -TERM $$");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->exit_code, 128u + SIGTERM);
}

TEST(PosixProcessRunner, ChildThatClosesItsPipesButKeepsRunningStillMeetsTheLimit) {
  // exec redirects the shell's own output and closes the pipes the runner reads, so end of output
  // cannot stand for the child's end; sleep 30 far outlasts the 200 ms limit.
  auto r = sh("exec >/dev/null 2>&1; sleep 30", std::chrono::milliseconds(200));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "sh did not finish within 200 ms and was ended");
}

TEST(PosixProcessRunner, ARunnerWithAFolderStartsNothingOutsideIt) {
  PosixProcessRunner runner("/usr/bin");
  EXPECT_TRUE(runner.run({"true", {}}).ok());
  // An absolute path, a path climbing out with .., and a path that names a subfolder and climbs
  // back are each refused with the same not-found error a missing program gets.
  for (const char* program : {"/bin/sh", "../bin/sh", "sbin/../sh"}) {
    auto r = runner.run({program, {"-c", "exit 0"}});
    ASSERT_FALSE(r.ok()) << program;
    EXPECT_EQ(r.error_text(), "No such file or directory (os error 2)");
  }
}

TEST(ProcessTimeLimitText, WholeSecondsAndMilliseconds) {
  // Whole seconds print as seconds, singular for 1; 1500 ms is not a whole number of seconds, so
  // it stays in milliseconds.
  EXPECT_EQ(process_time_limit_text("ping", std::chrono::seconds(60)), "ping did not finish within 60 seconds and was ended");
  EXPECT_EQ(process_time_limit_text("ping", std::chrono::seconds(1)), "ping did not finish within 1 second and was ended");
  EXPECT_EQ(process_time_limit_text("ping", std::chrono::milliseconds(1500)),
            "ping did not finish within 1500 ms and was ended");
}

}  // namespace
}  // namespace qb
