/*
 * Tests for run_listing_tool and run_action_tool, which run a program through a process runner and
 * turn its exit code and output into a success text or an error. The listing cases start real
 * processes through sh with PosixProcessRunner. The other tests use test::FakeProcessRunner, whose
 * queued answers and failures stand in for a run and whose requests() record each program,
 * argument list and time limit. Together they fix which outputs count as success, how error texts
 * are trimmed or built, and that invalid UTF-8 is replaced.
 */
#include "windows_tools/tool_runner.h"

#include <gtest/gtest.h>

#include "platform/posix/posix_process_runner.h"
#include "support/platform_fakes.h"

namespace qb {
namespace {

// One real-process case: name becomes the test's suffix, script is passed to sh -c, ok is the
// expected outcome, and text is the expected output on success or the error text otherwise.
struct ListingCase {
  const char* name;
  const char* script;
  bool ok;
  std::string text;
};

class ListingRule : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingRule, JudgesByExitCodeAndOutput) {
  PosixProcessRunner runner;
  auto r = run_listing_tool(runner, "sh", {"-c", GetParam().script});
  // On a wrong outcome the streamed text shows what the run actually returned.
  ASSERT_EQ(r.ok(), GetParam().ok) << (r.ok() ? *r : r.error_text());
  EXPECT_EQ(r.ok() ? *r : r.error_text(), GetParam().text);
}

// Under the listing rule a zero exit keeps stdout whole, even when blank. A non-zero exit still
// succeeds when stdout holds any non-blank text, and otherwise fails with the trimmed stderr. The
// lambda names each instance after its case, so every name must use only characters valid in a
// test name.
INSTANTIATE_TEST_SUITE_P(
    RealProcesses, ListingRule,
    ::testing::Values(
        ListingCase{"ExitZeroWithoutOutput", "exit 0", true, ""},
        ListingCase{"ExitZeroBlankOutputKeptWhole", "printf '  \\n'", true, "  \n"},
        ListingCase{"NonZeroButTextOnStdout", "echo 'Power plan set'; echo warn >&2; exit 1", true, "Power plan set\n"},
        ListingCase{"NonZeroOnlyLineBreaks", "printf '\\n\\r\\n'; printf '   Access denied.\\n' >&2; exit 2", false,
             "Access denied."},
        ListingCase{"NonZeroNoOutputAtAll", "exit 5", false, ""},
        // U+00A0 and U+3000 are white space: the output counts as blank.
        ListingCase{"NonZeroUnicodeBlankOutput", "printf '\\302\\240\\343\\200\\200'; printf x >&2; exit 1", false,
                    "x"},
        ListingCase{"InvalidBytesReplaced", "printf 'caf\\351\\n'; exit 0", true, "caf\xEF\xBF\xBD\n"},
        ListingCase{"InvalidBytesInErrorReplaced", "printf '\\377err\\n' >&2; exit 1", false, "\xEF\xBF\xBD" "err"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that cannot be started yields the system's error text together with the os error code.
TEST(ToolRunnerStart, MissingProgramFailsWithTheSystemText) {
  PosixProcessRunner runner;
  auto r = run_listing_tool(runner, "qb-missing-tool-81c2", {"/all"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "No such file or directory (os error 2)");
}

TEST(ToolRunnerStart, HungProgramIsEndedAndReported) {
  PosixProcessRunner runner;
  // The 250 ms limit is far below sleep's 30 s, so the run is ended and the error names both the
  // program and the limit.
  auto r = run_listing_tool(runner, "sleep", {"30"}, std::chrono::milliseconds(250));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "sleep did not finish within 250 ms and was ended");
}

TEST(ListingRuleFake, PassesTheRequestAndTheStartErrorThrough) {
  test::FakeProcessRunner runner;
  // A start failure queued for netsh comes back as the error text unchanged.
  runner.fail_next("netsh", Error("The system cannot find the file specified. (os error 2)"));
  auto r = run_listing_tool(runner, "netsh", {"interface", "ip", "show", "config"});
  EXPECT_EQ(r.error_text(), "The system cannot find the file specified. (os error 2)");

  ProcessOutput out;
  out.exit_code = 1;
  out.stdout_bytes = "Ok.\r\n";
  runner.answer_next("netsh", out);
  // Exit code 1 with non-blank stdout is a success under the listing rule, and the carriage return
  // is kept.
  r = run_listing_tool(runner, "netsh", {"a b"}, std::chrono::seconds(5));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "Ok.\r\n");
  const auto requests = runner.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].args, (std::vector<std::string>{"interface", "ip", "show", "config"}));
  // The first call gave no limit, so kDefaultProcessTimeLimit was sent; the second call sent its
  // own.
  EXPECT_EQ(requests[0].time_limit, kDefaultProcessTimeLimit);
  EXPECT_EQ(requests[1].time_limit, std::chrono::seconds(5));
}

using test::FakeProcessRunner;

// Builds a fake runner's answer from an exit code and both output streams.
ProcessOutput output(uint32_t code, std::string out, std::string err) {
  ProcessOutput o;
  o.exit_code = code;
  o.stdout_bytes = std::move(out);
  o.stderr_bytes = std::move(err);
  return o;
}

// The action rule judges by exit code alone. Zero returns stdout whole. Any other code fails with
// trimmed stderr, else trimmed stdout, else a text naming the program and the code. So a non-zero
// exit with text on stdout fails here, unlike under the listing rule.
TEST(ActionRule, HoldsTheProgramToItsExitCode) {
  struct Case {
    const char* label;
    ProcessOutput answer;
    bool ok;
    const char* text;  // the output on success, the error text otherwise
  };
  const Case cases[] = {
      {"exit 0 keeps the output whole", output(0, "\r\nDone.\r\n", "noise"), true, "\r\nDone.\r\n"},
      {"exit 0 with no output", output(0, "", ""), true, ""},
      {"failure printed on stdout", output(1, "The parameter is incorrect.\r\n\r\n", ""), false,
       "The parameter is incorrect."},
      {"stderr wins over stdout", output(2, "usage text\r\n", "  Access is denied.\r\n"), false, "Access is denied."},
      {"blank stderr falls back to stdout", output(1, " bad \n", " \r\n\t"), false, "bad"},
      {"silent failure names the program and code", output(5, "\r\n", " "), false, "netsh exited with code 5"},
      {"invalid bytes are replaced", output(1, "caf\xE9\r\n", ""), false, "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // A fresh runner for each case keeps one case's queued answer and recorded requests from
    // reaching the next.
    FakeProcessRunner runner;
    runner.answer_next("netsh", c.answer);
    auto ran = run_action_tool(runner, "netsh", {"interface", "show"});
    ASSERT_EQ(ran.ok(), c.ok) << c.label;
    EXPECT_EQ(ran.ok() ? *ran : ran.error_text(), c.text) << c.label;
  }
}

// The request must carry the program, the argument containing a space as one element, and the
// given limit, even when the start fails.
TEST(ActionRule, PassesArgumentsAndLimitAndReportsStartFailures) {
  FakeProcessRunner runner;
  runner.fail_next("powercfg", Error("The system cannot find the file specified. (os error 2)"));
  auto ran = run_action_tool(runner, "powercfg", {"/setactive", "a b"}, std::chrono::milliseconds(250));
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error_text(), "The system cannot find the file specified. (os error 2)");
  ASSERT_EQ(runner.requests().size(), 1u);
  const ProcessRequest req = runner.requests()[0];
  EXPECT_EQ(req.program, "powercfg");
  EXPECT_EQ(req.args, (std::vector<std::string>{"/setactive", "a b"}));
  EXPECT_EQ(req.time_limit, std::chrono::milliseconds(250));
}

}  // namespace
}  // namespace qb
