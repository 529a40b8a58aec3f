// Services, scheduled tasks, startup entries and disk cleanup commands.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "platform/machine.h"
#include "system/disk_cleanup.h"
#include "system/services.h"
#include "system/startup_apps.h"

namespace qb {
void register_maintenance_commands(CommandTable& table) {
  table.add("get_services", [](CommandContext& ctx) -> Result<std::vector<ServiceRecord>> {
    return list_services(*ctx.machine().processes);
  });

  table.add("get_scheduled_tasks", [](CommandContext& ctx) -> Result<std::vector<ScheduledTaskRecord>> {
    return list_scheduled_tasks(*ctx.machine().processes);
  });

  table.add("manage_service", [](CommandContext& ctx) -> Result<Nothing> {
    const std::string name = ctx.text("name");
    const std::string action = ctx.text("action");
    if (auto done = manage_service(*ctx.machine().processes, name, action); !done) return done.error();
    return Nothing{};
  });

  table.add("get_startup_apps", [](CommandContext& ctx) -> Result<std::vector<StartupApp>> {
    return list_startup_apps(*ctx.machine().registry);
  });

  table.add("manage_startup_app", [](CommandContext& ctx) -> Result<Nothing> {
    const std::string name = ctx.text("name");
    const bool enable = ctx.boolean("enable");
    // The entry's location as listed; without one, the user's own entry.
    RegistryHive hive = RegistryHive::CurrentUser;
    if (auto location = ctx.optional_text("location")) {
      auto found = startup_location_hive(*location);
      if (!found) return found.error();
      hive = *found;
    }
    if (auto done = set_startup_app_enabled(*ctx.machine().registry, *ctx.machine().clock, name, enable, hive);
        !done) {
      return done.error();
    }
    return Nothing{};
  });

  table.add("get_cleanup_estimates", [](CommandContext& ctx) -> Result<CleanupEstimates> {
    const Machine& m = ctx.machine();
    auto estimates = ctx.run_blocking([files = m.files, env = m.environment, procs = m.processes] {
      return estimate_cleanup_sizes(CleanupMachine{*files, *env, *procs});
    });
    if (!estimates) return estimates.error();
    return std::move(*estimates);
  });

  table.add("run_cleanup", [](CommandContext& ctx) -> Result<CleanupReport> {
    const std::vector<std::string> categories = ctx.text_list("categories");
    const Machine& m = ctx.machine();
    auto result = ctx.run_blocking([files = m.files, env = m.environment, procs = m.processes, categories] {
      return clean_categories(CleanupMachine{*files, *env, *procs}, categories);
    });
    if (!result) return result.error();
    return std::move(*result);
  });
}

}  // namespace qb
