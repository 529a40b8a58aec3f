#pragma once
// The simulated machine's services and scheduled tasks, with the net and sc
// that change them and the two PowerShell list queries that read them.
//
// Document of the "services" area (members optional):
//   "services": [{"Name", "DisplayName", "StartMode", "State",
//                 "stoppable": bool (default true)}],
//   "tasks": [{"TaskName", "TaskPath", "State", "Author", "Publisher"}] (Publisher
//   optional: the company of the file the task runs)
// in the order Windows lists them.
#include <string>
#include <string_view>

#include "platform/process_runner.h"
#include "platform/sim/sim_machine.h"

namespace qb {

inline constexpr const char* kSimServicesArea = "services";

void seed_sim_services(json& doc);

Result<void> install_sim_services(SimSetup& setup);

// net start|stop {service}: names and display names match without regard to
// case. Messages go where net.exe puts them: progress on standard output,
// failures on standard error with exit code 2.
Result<ProcessOutput> run_sim_net(const SimContext& machine, const ProcessRequest& request);

// sc config {service} start= auto|demand|disabled. sc prints its failures on
// standard output and exits with the Windows error code.
Result<ProcessOutput> run_sim_sc(const SimContext& machine, const ProcessRequest& request);

// What the two list queries print: ConvertTo-Json -Compress of the entries.
// The task list leaves out the paths that the script's `-notlike '...'`
// pattern matches, as PowerShell would (case ignored, * and ? wildcards), so
// the pattern the program sends is the one the machine answers to.
ProcessOutput sim_service_list(const SimContext& machine);
ProcessOutput sim_scheduled_task_list(const SimContext& machine, const std::string& script);

// PowerShell's -like for the wildcards * and ?, case ignored (ASCII).
bool sim_wildcard_like(std::string_view text, std::string_view pattern);

}  // namespace qb
