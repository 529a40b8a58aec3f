#include "platform/sim/services/sim_services.h"

#include "platform/sim/services/sim_services_data.h"

namespace qb {

void seed_sim_services(json& doc) {
  json services = json::array();
  for (const auto& s : sim_services_data::kServices) {
    services.push_back({{"Name", s.name},
                        {"DisplayName", s.display_name},
                        {"StartMode", s.start_mode},
                        {"State", s.state},
                        {"stoppable", s.stoppable}});
  }
  json tasks = json::array();
  for (const auto& t : sim_services_data::kTasks) {
    tasks.push_back({{"TaskName", t.name},
                     {"TaskPath", t.path},
                     {"State", t.state},
                     {"Author", t.author ? json(t.author) : json(nullptr)},
                     {"Publisher", t.publisher ? json(t.publisher) : json(nullptr)}});
  }
  doc["services"] = std::move(services);
  doc["tasks"] = std::move(tasks);
}

namespace {

SimShape services_shape() {
  using namespace sim_shape;
  return object({
      {"services", list_of(object({{"Name", text()},
                                   {"DisplayName", text()},
                                   {"StartMode", text()},
                                   {"State", text()},
                                   {"stoppable", boolean()}}))},
      {"tasks", list_of(object(
                    {{"TaskName", text()}, {"TaskPath", text()}, {"State", whole_number()}, {"Author", nullable(text())},
                     {"Publisher", nullable(text())}}))},
  });
}

}  // namespace

Result<void> install_sim_services(SimSetup& setup) {
  if (auto r = setup.state->define_area(kSimServicesArea, seed_sim_services, services_shape()); !r) return r;
  setup.tools->add_tool("net", run_sim_net);
  setup.tools->add_tool("sc", run_sim_sc);
  setup.tools->add_powershell_handler(PowerShellHandler{
      "service list",
      [](const std::string& script) { return script.find("Get-CimInstance Win32_Service") != std::string::npos; },
      [](const SimContext& machine, const std::string&) -> Result<ProcessOutput> { return sim_service_list(machine); },
  });
  setup.tools->add_powershell_handler(PowerShellHandler{
      "scheduled task list",
      [](const std::string& script) { return script.find("Get-ScheduledTask") != std::string::npos; },
      [](const SimContext& machine, const std::string& script) -> Result<ProcessOutput> {
        return sim_scheduled_task_list(machine, script);
      },
  });
  return {};
}

}  // namespace qb
