#include "system/services.h"

#include <cctype>

#include "system/services_data.h"
#include "util/text.h"
#include "util/unicode_text.h"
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

template <class Record>
std::vector<Record> records_of(const std::vector<json>& entries) {
  std::vector<Record> records;
  records.reserve(entries.size());
  for (const json& entry : entries) records.push_back(read_record<Record>(entry));
  return records;
}

Result<std::vector<ServiceRecord>> list_services(ProcessRunner& runner) {
  auto services = powershell_list(runner, services_data::kServiceListScript);
  if (!services) return services.error();
  return records_of<ServiceRecord>(*services);
}

namespace {

// "Microsoft", "Microsoft Corporation", "Microsoft Windows": the word
// itself, not a name that merely begins with it.
bool names_microsoft(const json& field) {
  if (!field.is_string()) return false;
  const std::string& raw = field.get_ref<const std::string&>();
  const std::string name = ascii_lower(trim_white_space(raw));
  constexpr std::string_view kWord = "microsoft";
  if (name.rfind(kWord, 0) != 0) return false;
  return name.size() == kWord.size() || !std::isalnum(static_cast<unsigned char>(name[kWord.size()]));
}

}  // namespace

bool is_microsoft_task(const json& task) {
  if (!task.is_object()) return false;
  const json path = task.value("TaskPath", json());
  if (path.is_string() && ascii_lower(path.get<std::string>()).rfind("\\microsoft\\", 0) == 0) return true;
  return names_microsoft(task.value("Author", json())) || names_microsoft(task.value("Publisher", json()));
}

Result<std::vector<ScheduledTaskRecord>> list_scheduled_tasks(ProcessRunner& runner) {
  auto tasks = powershell_list(runner, services_data::kScheduledTaskListScript);
  if (!tasks) return tasks.error();
  std::erase_if(*tasks, is_microsoft_task);
  return records_of<ScheduledTaskRecord>(*tasks);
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
