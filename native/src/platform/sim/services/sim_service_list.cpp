// The two PowerShell list queries on the simulated machine.
#include "platform/sim/services/sim_services.h"
#include "util/text.h"

namespace qb {
namespace {

// ConvertTo-Json -Compress keeps Select-Object's property order.
ProcessOutput print_selected(const SimContext& machine, const char* list, std::initializer_list<const char*> keys,
                             const std::function<bool(const json&)>& keep) {
  ordered_json out = ordered_json::array();
  machine.state->view(kSimServicesArea, [&](const json& doc) {
    auto entries = doc.find(list);
    if (entries == doc.end() || !entries->is_array()) return;
    for (const auto& e : *entries) {
      if (!e.is_object() || !keep(e)) continue;
      ordered_json row = ordered_json::object();
      for (const char* key : keys) {
        auto v = e.find(key);
        row[key] = v == e.end() ? ordered_json(nullptr) : ordered_json::parse(v->dump());
      }
      out.push_back(std::move(row));
    }
  });
  return sim_stdout(to_json_text(out) + "\r\n");
}

}  // namespace

ProcessOutput sim_service_list(const SimContext& machine) {
  return print_selected(machine, "services", {"Name", "DisplayName", "StartMode", "State"},
                        [](const json&) { return true; });
}

ProcessOutput sim_scheduled_task_list(const SimContext& machine) {
  return print_selected(machine, "tasks", {"TaskName", "TaskPath", "State", "Author", "Publisher"}, [](const json& task) {
    // -notlike '\Microsoft*' compares without regard to case.
    const std::string path = task.value("TaskPath", "");
    return ascii_lower(path).rfind("\\microsoft", 0) != 0;
  });
}

}  // namespace qb
