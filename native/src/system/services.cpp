#include "system/services.h"

#include "system/services_data.h"
#include "util/name_text.h"
#include "windows_tools/json_list.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

Result<std::vector<json>> powershell_list(ProcessRunner& runner, const char* script) {
  auto out = run_listing_tool(runner, kPowerShell, powershell_args(script));
  if (!out) return out.error();
  return parse_json_list(*out);
}

}  // namespace

Result<std::vector<json>> list_services(ProcessRunner& runner) {
  return powershell_list(runner, services_data::kServiceListScript);
}

Result<std::vector<json>> list_scheduled_tasks(ProcessRunner& runner) {
  return powershell_list(runner, services_data::kScheduledTaskListScript);
}

Result<void> manage_service(ProcessRunner& runner, const std::string& name, const std::string& action) {
  if (auto checked = check_name("Service", name); !checked) return checked.error();
  for (const auto& known : services_data::kServiceActions) {
    if (action != known.action) continue;
    std::vector<std::string> args = {known.verb, name};
    if (known.start_mode) {
      args.push_back("start=");
      args.push_back(known.start_mode);
    }
    auto ran = run_action_tool(runner, known.program, args);
    if (!ran) return ran.error();
    return {};
  }
  return Error("unknown service action: " + echoed_name(action));
}

}  // namespace qb
