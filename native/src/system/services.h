#pragma once
// Windows services and scheduled tasks: the two lists as PowerShell prints
// them, and start, stop or a start-mode change of one service.
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "util/json_text.h"
#include "util/result.h"

namespace qb {

// The entries PowerShell prints (Name, DisplayName, StartMode, State), in its
// order and uninterpreted. An error only when PowerShell fails.
Result<std::vector<json>> list_services(ProcessRunner& runner);

// True for a task of Windows or of a Microsoft app: it sits under
// \Microsoft, or its Author or Publisher (the company of the file its
// first action runs) is Microsoft.
bool is_microsoft_task(const json& task);

// The scheduled tasks that are not Microsoft's (TaskName, TaskPath, State,
// Author, Publisher), in PowerShell's order.
Result<std::vector<json>> list_scheduled_tasks(ProcessRunner& runner);

// Runs the tool for `action` ("start", "stop", "auto", "manual", "disable",
// exactly) on the service `name`, which travels as one argument. Any other
// action runs nothing and fails with "unknown service action: {action}". A
// tool that exits non-zero fails with what it printed, even when it printed
// its failure on standard output as sc does.
Result<void> manage_service(ProcessRunner& runner, const std::string& name, const std::string& action);

}  // namespace qb
