#include "platform/posix/posix_process_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "support/scratch_dir.h"

namespace qb {
namespace {

Result<ProcessOutput> sh(const std::string& script, std::chrono::milliseconds limit = kDefaultProcessTimeLimit) {
  PosixProcessRunner runner;
  return runner.run({"sh", {"-c", script}, limit});
}

TEST(PosixProcessRunner, AnswersExitCodeAndRawStreamsSeparately) {
  auto r = sh("printf 'out\\n'; printf 'err' >&2; exit 7");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->exit_code, 7u);
  EXPECT_EQ(r->stdout_bytes, "out\n");
  EXPECT_EQ(r->stderr_bytes, "err");
}

TEST(PosixProcessRunner, PassesEachArgumentWhole) {
  PosixProcessRunner runner;
  const std::vector<std::string> args = {"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh",
                                         "two words", "", "quote\"d", "back\\slash", "$HOME"};
  auto r = runner.run({"sh", args});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->stdout_bytes, "[two words][][quote\"d][back\\slash][$HOME]");
}

TEST(PosixProcessRunner, StandardInputIsAtEndAtOnce) {
  auto r = sh("cat; echo done");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->stdout_bytes, "done\n");
}

TEST(PosixProcessRunner, DrainsLargeOutputOnBothPipesAtOnce) {
  // Each stream is far larger than a pipe buffer; reading one pipe to its
  // end before the other would stall the writer forever.
  auto r = sh("head -c 3000000 /dev/zero | tr '\\0' a & head -c 2500000 /dev/zero | tr '\\0' b >&2; wait");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->stdout_bytes, std::string(3000000, 'a'));
  EXPECT_EQ(r->stderr_bytes, std::string(2500000, 'b'));
}

TEST(PosixProcessRunner, KeepsInvalidUtf8BytesAsTheyCame) {
  auto r = sh("printf '\\377ok\\300'");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->stdout_bytes, "\xFFok\xC0");
}

TEST(PosixProcessRunner, MissingProgramIsAStartError) {
  PosixProcessRunner runner;
  auto r = runner.run({"qb-no-such-program-3f9c", {"x"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "No such file or directory (os error 2)");
}

TEST(PosixProcessRunner, SignalledChildAnswers128PlusTheSignal) {
  auto r = sh("kill -TERM $$");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->exit_code, 128u + SIGTERM);
}

// A killed child that its new parent has not reaped yet counts as gone.
bool is_dead(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

bool process_gone(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    if (is_dead(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PosixProcessRunner, RunPastTheLimitIsEndedWithItsChildren) {
  test::ScratchDir dir;
  const auto pid_file = dir.path() / "child.pid";
  auto r = sh("sleep 30 & echo $! > '" + pid_file.string() + "'; wait", std::chrono::milliseconds(300));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "sh did not finish within 300 ms and was ended");
  std::ifstream in(pid_file);
  pid_t child = 0;
  ASSERT_TRUE(in >> child);
  EXPECT_TRUE(process_gone(child)) << "the sleeping child survived";
}

TEST(PosixProcessRunner, ChildThatClosesItsPipesButKeepsRunningStillMeetsTheLimit) {
  auto r = sh("exec >/dev/null 2>&1; sleep 30", std::chrono::milliseconds(200));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "sh did not finish within 200 ms and was ended");
}

TEST(PosixProcessRunner, RunsFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> outputs(8);
  for (size_t i = 0; i < outputs.size(); ++i) {
    threads.emplace_back([&, i] {
      auto r = sh("sleep 0.05; printf " + std::to_string(i));
      outputs[i] = r.ok() ? r->stdout_bytes : r.error_text();
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], std::to_string(i));
}

TEST(ProcessTimeLimitText, WholeSecondsAndMilliseconds) {
  EXPECT_EQ(process_time_limit_text("ping", std::chrono::seconds(60)), "ping did not finish within 60 seconds and was ended");
  EXPECT_EQ(process_time_limit_text("ping", std::chrono::seconds(1)), "ping did not finish within 1 second and was ended");
  EXPECT_EQ(process_time_limit_text("ping", std::chrono::milliseconds(1500)),
            "ping did not finish within 1500 ms and was ended");
}

}  // namespace
}  // namespace qb
