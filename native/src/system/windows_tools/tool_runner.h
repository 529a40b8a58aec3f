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

// The program every PowerShell script runs under.
inline constexpr const char* kPowerShell = "powershell";

// The arguments that run `script` in PowerShell without the user's profile.
std::vector<std::string> powershell_args(std::string script);

}  // namespace qb
