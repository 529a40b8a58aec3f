#pragma once
// The one way the program runs Windows tools (powercfg, netsh, sc, net,
// ping, PowerShell, nvidia-smi) and reads what they print.
//
// Two success rules cover the tools:
// - the listing rule, for tools that report what they find: a run that
//   prints anything counts, whatever its exit code, because some listings
//   exit non-zero beside a usable answer;
// - the action rule, for tools that change the machine: only exit code 0
//   counts, because netsh and powercfg print their failures on standard
//   output and exit non-zero.
// Callers that judge a run their own way take the decoded run itself.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "util/result.h"

namespace qb {

// One finished run, both streams decoded as lossy UTF-8 and untrimmed.
struct ToolRun {
  uint32_t exit_code = 0;
  std::string output;
  std::string errors;
};

// Runs `program` (a bare name such as "powercfg") with `args`, hidden, and
// waits for it. A program that cannot be started answers the runner's start
// error; one that outlives `time_limit` is ended and answered with the
// time-limit text.
Result<ToolRun> run_windows_tool(ProcessRunner& runner, const std::string& program,
                                 const std::vector<std::string>& args,
                                 std::chrono::milliseconds time_limit = kDefaultProcessTimeLimit);

// The listing rule. Success when the exit code is 0 or the standard output
// holds any non-white-space character: the whole decoded output, untrimmed.
// Otherwise the error text is the trimmed standard error (possibly empty).
Result<std::string> run_listing_tool(ProcessRunner& runner, const std::string& program,
                                     const std::vector<std::string>& args,
                                     std::chrono::milliseconds time_limit = kDefaultProcessTimeLimit);

// The action rule. Exit code 0: the decoded standard output, untrimmed. Any
// other exit code is a failure whose text is the trimmed standard error,
// else the trimmed standard output, else "{program} exited with code
// {code}" when the program printed nothing.
Result<std::string> run_action_tool(ProcessRunner& runner, const std::string& program,
                                    const std::vector<std::string>& args,
                                    std::chrono::milliseconds time_limit = kDefaultProcessTimeLimit);

// Queries whose failure only means a reading falls back (the hardware
// readings): standard error dropped, and every run under `time_limit`. Such
// a query may run while its caller holds a lock, so one that hangs (a stuck
// WMI provider, a wedged driver) is ended; an ended run counts as a run that
// could not start. `*ended_at_limit` (when given) says which of the two it
// was, so a once-only reading can ask again next time.
struct QueryOutput {
  uint32_t exit_code = 0;
  std::string text;  // standard output as lossy UTF-8
};

std::optional<QueryOutput> run_query_tool(ProcessRunner& runner, const std::string& program,
                                          const std::vector<std::string>& args, std::chrono::milliseconds time_limit,
                                          bool* ended_at_limit = nullptr);

// "powershell -NoProfile -Command {script}" as a query; the exit status is
// not looked at.
std::optional<std::string> run_powershell_query(ProcessRunner& runner, const std::string& script,
                                                std::chrono::milliseconds time_limit, bool* ended_at_limit = nullptr);

// The program every PowerShell script runs under.
inline constexpr const char* kPowerShell = "powershell";

// The arguments that run `script` in PowerShell without the user's profile.
std::vector<std::string> powershell_args(std::string script);

}  // namespace qb
