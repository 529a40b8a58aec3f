#pragma once
// Starting the hardware queries: PowerShell scripts and nvidia-smi, through
// the Windows tool runner, standard error dropped.
//
// Every run has a time limit. The queries run while the monitor lock is held,
// so one that hangs (a stuck WMI provider, a wedged driver) would otherwise
// stall every later snapshot and scan; an ended run counts as a run that
// could not start, and each reading falls back as it does for that.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_runner.h"

namespace qb {

// Generous for a cold PowerShell and WMI start, far below the runner's
// default minute.
inline constexpr std::chrono::milliseconds kHardwareQueryTimeLimit{15000};

struct QueryOutput {
  uint32_t exit_code = 0;
  std::string text;  // standard output as lossy UTF-8
};

// None when the program could not be started or was ended at the limit.
std::optional<QueryOutput> run_hardware_query(ProcessRunner& runner, const std::string& program,
                                              const std::vector<std::string>& args,
                                              std::chrono::milliseconds time_limit);

// "powershell -NoProfile -Command {script}"; the exit status is not looked at.
std::optional<std::string> run_powershell_query(ProcessRunner& runner, const std::string& script,
                                                std::chrono::milliseconds time_limit);

}  // namespace qb
