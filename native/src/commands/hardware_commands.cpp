// System snapshot, monitoring switch, administrator check and system scan.
#include "commands/command_table.h"
#include "hardware/hardware_monitor.h"
#include "hardware/snapshot_json.h"
#include "platform/elevation.h"
#include "scan/system_scan.h"

namespace qb {
namespace {

// The collection holds the monitor lock for at least the CPU sample window,
// so it runs on the blocking pool; the task only waits, and calls that
// arrive meanwhile wait for the same collection.
Result<SystemInfo> take_snapshot(CommandContext& ctx) {
  auto monitor = ctx.state().monitor;
  return ctx.state().snapshots->take([&ctx, monitor]() -> Result<SystemInfo> {
    auto snapshot = ctx.run_blocking([monitor] { return snapshot_locked(monitor); });
    if (!snapshot) return snapshot.error();
    return std::move(*snapshot);
  });
}

}  // namespace

void register_hardware_commands(CommandTable& table) {
  table.add("get_system_info", take_snapshot);
  table.add("get_hardware_snapshot", take_snapshot);

  table.add("start_hardware_monitoring", [](CommandContext& ctx) -> Result<Nothing> {
    auto monitor = ctx.state().monitor->lock();
    if (!monitor) return monitor.error();
    (*monitor)->start_monitoring();
    return Nothing{};
  });

  table.add("stop_hardware_monitoring", [](CommandContext& ctx) -> Result<Nothing> {
    auto monitor = ctx.state().monitor->lock();
    if (!monitor) return monitor.error();
    (*monitor)->stop_monitoring();
    return Nothing{};
  });

  table.add("check_admin", [](CommandContext& ctx) -> Result<bool> {
    return ctx.machine().elevation->is_elevated();
  });

  table.add("scan_system", [](CommandContext& ctx) -> Result<ScanResult> {
    auto snapshot = take_snapshot(ctx);
    if (!snapshot) return snapshot.error();
    return scan_system(*snapshot, ctx.machine());
  });
}

}  // namespace qb
