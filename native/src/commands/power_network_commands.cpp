// Power plan, DNS and network diagnostics commands.
#include "commands/command_table.h"
#include "hardware/hardware_monitor.h"
#include "platform/machine.h"
#include "system/dns_settings.h"
#include "system/network_diagnostics.h"
#include "system/power_plans.h"

namespace qb {

void register_power_network_commands(CommandTable& table) {
  table.add("get_power_plans", [](CommandContext& ctx) -> CommandResult {
    auto plans = list_power_plans(*ctx.machine().processes);
    if (!plans) return plans.error();
    json list = json::array();
    for (const auto& plan : *plans) list.push_back(to_json(plan));
    return reply(list);
  });

  table.add("set_active_power_plan", [](CommandContext& ctx) -> CommandResult {
    const std::string guid = ctx.text("planGuid");
    if (auto done = set_active_power_plan(*ctx.machine().processes, guid); !done) return done.error();
    return reply_null();
  });

  table.add("create_power_plan", [](CommandContext& ctx) -> CommandResult {
    const std::string name = ctx.text("name");
    auto plan = create_power_plan(*ctx.machine().processes, name);
    if (!plan) return plan.error();
    return reply(to_json(*plan));
  });

  table.add("reset_power_plans", [](CommandContext& ctx) -> CommandResult {
    if (auto done = reset_power_plans(*ctx.machine().processes); !done) return done.error();
    return reply_null();
  });

  table.add("set_battery_saver", [](CommandContext& ctx) -> CommandResult {
    const bool enabled = ctx.boolean("enabled");
    if (auto done = set_battery_saver(*ctx.machine().processes, enabled); !done) return done.error();
    return reply_null();
  });

  table.add("change_dns", [](CommandContext& ctx) -> CommandResult {
    const std::string primary = ctx.text("primary");
    const auto secondary = ctx.optional_text("secondary");
    if (auto done = change_dns(*ctx.machine().processes, primary, secondary); !done) return done.error();
    forget_network_reading(ctx.state().monitor);
    return reply_null();
  });

  table.add("restore_dns", [](CommandContext& ctx) -> CommandResult {
    if (auto done = restore_dns(*ctx.machine().processes); !done) return done.error();
    forget_network_reading(ctx.state().monitor);
    return reply_null();
  });

  table.add("run_network_diagnostics", [](CommandContext& ctx) -> CommandResult {
    auto report = run_network_diagnostics(*ctx.machine().processes, *ctx.machine().names);
    if (!report) return report.error();
    return reply(*report);
  });
}

}  // namespace qb
