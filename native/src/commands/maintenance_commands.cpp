// Services, scheduled tasks, startup entries and disk cleanup commands.
#include <memory>

#include "commands/command_table.h"
#include "platform/machine.h"
#include "system/disk_cleanup.h"
#include "system/services.h"
#include "system/startup_apps.h"

namespace qb {
namespace {

CommandResult list_reply(Result<std::vector<json>> entries) {
  if (!entries) return entries.error();
  return reply(json(std::move(*entries)));
}

}  // namespace

void register_maintenance_commands(CommandTable& table) {
  table.add("get_services", [](CommandContext& ctx) -> CommandResult {
    return list_reply(list_services(*ctx.machine().processes));
  });

  table.add("get_scheduled_tasks", [](CommandContext& ctx) -> CommandResult {
    return list_reply(list_scheduled_tasks(*ctx.machine().processes));
  });

  table.add("manage_service", [](CommandContext& ctx) -> CommandResult {
    const std::string name = ctx.text("name");
    const std::string action = ctx.text("action");
    if (auto done = manage_service(*ctx.machine().processes, name, action); !done) return done.error();
    return reply_null();
  });

  table.add("get_startup_apps", [](CommandContext& ctx) -> CommandResult {
    json list = json::array();
    for (const auto& app : list_startup_apps(*ctx.machine().registry)) list.push_back(to_json(app));
    return reply(list);
  });

  table.add("manage_startup_app", [](CommandContext& ctx) -> CommandResult {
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
    return reply_null();
  });

  table.add("get_cleanup_estimates", [](CommandContext& ctx) -> CommandResult {
    const Machine& m = ctx.machine();
    auto estimates = ctx.run_blocking([files = m.files, env = m.environment, procs = m.processes] {
      return estimate_cleanup_sizes(CleanupMachine{*files, *env, *procs});
    });
    if (!estimates) return estimates.error();
    return reply(*estimates);
  });

  table.add("run_cleanup", [](CommandContext& ctx) -> CommandResult {
    const std::vector<std::string> categories = ctx.text_list("categories");
    const Machine& m = ctx.machine();
    auto result = ctx.run_blocking([files = m.files, env = m.environment, procs = m.processes, categories] {
      return clean_categories(CleanupMachine{*files, *env, *procs}, categories);
    });
    if (!result) return result.error();
    if (!*result) return result->error();
    return reply(**result);
  });
}

}  // namespace qb
