// Power plan, DNS and network diagnostics commands.
#include "commands/command_table.h"
#include "hardware/hardware_monitor.h"
#include "platform/machine.h"
#include "system/dns_settings.h"
#include "system/network_diagnostics.h"
#include "system/power_plans.h"

namespace qb {

void register_power_network_commands(CommandTable& table) {
  table.add("get_power_plans", [](CommandContext& ctx) -> Result<std::vector<PowerPlanInfo>> {
    return list_power_plans(*ctx.machine().processes);
  });

  table.add("set_active_power_plan", [](CommandContext& ctx) -> Result<Nothing> {
    const std::string guid = ctx.text("planGuid");
    if (auto done = set_active_power_plan(*ctx.machine().processes, guid); !done) return done.error();
    return Nothing{};
  });

  table.add("create_power_plan", [](CommandContext& ctx) -> Result<PowerPlanInfo> {
    const std::string name = ctx.text("name");
    return create_power_plan(*ctx.machine().processes, name);
  });

  table.add("reset_power_plans", [](CommandContext& ctx) -> Result<Nothing> {
    if (auto done = reset_power_plans(*ctx.machine().processes); !done) return done.error();
    return Nothing{};
  });

  table.add("set_battery_saver", [](CommandContext& ctx) -> Result<BatterySaverState> {
    const bool enabled = ctx.boolean("enabled");
    return set_battery_saver(*ctx.machine().processes, enabled);
  });

  table.add("change_dns", [](CommandContext& ctx) -> Result<Nothing> {
    const std::string primary = ctx.text("primary");
    const auto secondary = ctx.optional_text("secondary");
    if (auto done = change_dns(*ctx.machine().processes, primary, secondary); !done) return done.error();
    forget_network_reading(ctx.state().monitor);
    return Nothing{};
  });

  table.add("restore_dns", [](CommandContext& ctx) -> Result<Nothing> {
    if (auto done = restore_dns(*ctx.machine().processes); !done) return done.error();
    forget_network_reading(ctx.state().monitor);
    return Nothing{};
  });

  table.add("run_network_diagnostics", [](CommandContext& ctx) -> Result<NetworkDiagnostics> {
    return run_network_diagnostics(*ctx.machine().processes, *ctx.machine().names);
  });
}

}  // namespace qb
