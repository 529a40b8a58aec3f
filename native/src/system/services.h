#pragma once
// Windows services and scheduled tasks: the two lists as PowerShell prints
// them, and start, stop or a start-mode change of one service.
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include <optional>

#include "util/json_record.h"
#include "util/result.h"

namespace qb {

// A service as PowerShell prints it: each member passed on uninterpreted,
// left out when PowerShell printed none. Keys ascending, as the entries have
// always been written.
struct ServiceRecord {
  std::optional<json> display_name;
  std::optional<json> name;
  std::optional<json> start_mode;
  std::optional<json> state;
};

template <class Visit>
void each_field(const ServiceRecord& r, Visit&& field) {
  field("DisplayName", r.display_name, omit_when_absent);
  field("Name", r.name, omit_when_absent);
  field("StartMode", r.start_mode, omit_when_absent);
  field("State", r.state, omit_when_absent);
}

// A scheduled task in the same way.
struct ScheduledTaskRecord {
  std::optional<json> author;
  std::optional<json> publisher;
  std::optional<json> state;
  std::optional<json> task_name;
  std::optional<json> task_path;
};

template <class Visit>
void each_field(const ScheduledTaskRecord& r, Visit&& field) {
  field("Author", r.author, omit_when_absent);
  field("Publisher", r.publisher, omit_when_absent);
  field("State", r.state, omit_when_absent);
  field("TaskName", r.task_name, omit_when_absent);
  field("TaskPath", r.task_path, omit_when_absent);
}

// The entries PowerShell prints, in its order. An error only when
// PowerShell fails.
Result<std::vector<ServiceRecord>> list_services(ProcessRunner& runner);

// True for a task of Windows or of a Microsoft app: it sits under
// \Microsoft, or its Author or Publisher (the company of the file its
// first action runs) is Microsoft.
bool is_microsoft_task(const json& task);

// The scheduled tasks that are not Microsoft's (TaskName, TaskPath, State,
// Author, Publisher), in PowerShell's order.
Result<std::vector<ScheduledTaskRecord>> list_scheduled_tasks(ProcessRunner& runner);

// Runs the tool for `action` ("start", "stop", "auto", "manual", "disable",
// exactly) on the service `name`, which travels as one argument. Any other
// action runs nothing and fails with "unknown service action: {action}". A
// tool that exits non-zero fails with what it printed, even when it printed
// its failure on standard output as sc does.
Result<void> manage_service(ProcessRunner& runner, const std::string& name, const std::string& action);

}  // namespace qb
