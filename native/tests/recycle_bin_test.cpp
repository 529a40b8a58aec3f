/*
 * Tests the recycle-bin helpers against a fake process runner. parse_recycle_bin_size turns the
 * number PowerShell prints into a byte count. recycle_bin_contents runs one script and reads its
 * first printed line as the file count and its second as the size. empty_recycle_bin reports a
 * run's outcome as an optional message. The fake runner answers the next request for powershell
 * with canned output or a Windows error, and it records each request's arguments so the exact
 * script can be checked.
 */
#include "system/recycle_bin.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/windows_error.h"
#include "support/platform_fakes.h"

namespace qb {
namespace {

using test::FakeProcessRunner;

TEST(RecycleBinSize, ParsesWhatPowerShellPrints) {
  // A size beyond uint64 range, infinity included, clamps to this maximum instead of wrapping.
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  struct Case {
    const char* printed;
    uint64_t bytes;
  };
  // Text that is not a plain non-negative number reads 0, and a fraction is cut toward zero: 123.9
  // gives 123, 1.5E+9 gives 1500000000, and .5 gives 0.
  const Case cases[] = {
      {"", 0},
      {"  \r\n", 0},
      {"4096\r\n", 4096},
      {"1.5E+9", 1500000000},
      {"2.5e3", 2500},
      {"123.9", 123},
      {"5.", 5},
      {".5", 0},
      {"-5", 0},
      {"NaN", 0},
      {"Infinity", kMax},
      {"1e20", kMax},
      {"18446744073709551616", kMax},
      {"12 34", 0},
      {"0x10", 0},
      {"1E", 0},
      {"Measure-Object : error", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_recycle_bin_size(c.printed), c.bytes) << "'" << c.printed << "'";
}

TEST(RecycleBinContents, RunsOneScriptForCountAndSize) {
  FakeProcessRunner runner;
  // The exit code is 1 and stderr holds text, yet the call still succeeds: the count and size come
  // from stdout alone.
  runner.answer_next("powershell", ProcessOutput{1, "2\r\n4096\r\n", "warning"});
  auto contents = recycle_bin_contents(runner);
  ASSERT_TRUE(contents.ok()) << contents.error_text();
  EXPECT_EQ(contents->files, 2u);
  EXPECT_EQ(contents->bytes, 4096u);
  const auto requests = runner.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].args,
            (std::vector<std::string>{"-NoProfile", "-Command",
                                      "$items = (New-Object -ComObject Shell.Application).Namespace(0xA).Items(); "
                                      "if ($items) { $m = $items | Measure-Object Size -Sum; $m.Count; $m.Sum } "
                                      "else { 0; 0 }"}));
}

TEST(RecycleBinContents, ReadsZeroForWhatIsNotPrintedAsANumber) {
  // Each line is read on its own, so a bad or missing line zeroes only its own field. A count past
  // uint32 range clamps to 4294967295, just as the size clamps to the uint64 maximum.
  const struct {
    const char* printed;
    uint32_t files;
    uint64_t bytes;
  } cases[] = {{"3\r\n1.5E+9\r\n", 3, 1500000000},
               {"0\r\n0\r\n", 0, 0},
               {"", 0, 0},
               {"junk", 0, 0},
               {"3\n", 3, 0},
               {"junk\r\n4096\r\n", 0, 4096},
               {"99999999999\r\n1e20\r\n", 4294967295u, std::numeric_limits<uint64_t>::max()}};
  for (const auto& c : cases) {
    FakeProcessRunner runner;
    runner.answer_next("powershell", ProcessOutput{0, c.printed, ""});
    auto contents = recycle_bin_contents(runner);
    ASSERT_TRUE(contents.ok()) << "'" << c.printed << "'";
    EXPECT_EQ(contents->files, c.files) << "'" << c.printed << "'";
    EXPECT_EQ(contents->bytes, c.bytes) << "'" << c.printed << "'";
  }
}

TEST(RecycleBinContents, APowerShellThatCannotStartIsAnErrorNotAnEmptyBin) {
  FakeProcessRunner failing;
  // Only a runner that cannot start is an error, and its text is the system's message for the
  // Windows error code.
  failing.fail_next("powershell", windows_error(win_error::kFileNotFound));
  auto contents = recycle_bin_contents(failing);
  ASSERT_FALSE(contents.ok());
  EXPECT_EQ(contents.error_text(), "The system cannot find the file specified. (os error 2)");
}

TEST(EmptyRecycleBin, JudgesTheRunByItsExitCode) {
  FakeProcessRunner runner;
  runner.answer_next("powershell", ProcessOutput{0, "", ""});
  // No value means the run succeeded with exit 0. On a nonzero exit the answer is stderr with its
  // surrounding whitespace trimmed, which may be empty.
  EXPECT_FALSE(empty_recycle_bin(runner).has_value());
  runner.answer_next("powershell", ProcessOutput{1, "ok\r\n", "  Clear-RecycleBin : denied \r\n"});
  EXPECT_EQ(empty_recycle_bin(runner), "Clear-RecycleBin : denied");
  runner.answer_next("powershell", ProcessOutput{1, "", ""});
  EXPECT_EQ(empty_recycle_bin(runner), "");
  runner.fail_next("powershell", windows_error(win_error::kFileNotFound));
  EXPECT_EQ(empty_recycle_bin(runner), "The system cannot find the file specified. (os error 2)");
  // The third argument, after -NoProfile and -Command, is the script of the first recorded
  // request.
  EXPECT_EQ(runner.requests()[0].args[2], "Clear-RecycleBin -Force -ErrorAction SilentlyContinue; Write-Output ok");
}

}  // namespace
}  // namespace qb
