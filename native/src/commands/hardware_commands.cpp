// System snapshot, monitoring switch, administrator check and system scan.
#include <optional>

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

// `freshNetwork` true: the network figures are read from Windows for this
// call, not reused from an earlier one, and not taken from a collection
// already under way (it may have read them before the question).
Result<SystemInfo> system_snapshot(CommandContext& ctx) {
  std::optional<NetworkInfo> network;
  if (ctx.optional_flag("freshNetwork")) {
    auto monitor = ctx.state().monitor;
    auto read = ctx.run_blocking([monitor] { return read_network_afresh(monitor); });
    if (!read) return read.error();
    if (!*read) return read->error();
    network = std::move(**read);
  }
  auto snapshot = take_snapshot(ctx);
  if (!snapshot) return snapshot.error();
  if (network) snapshot->network = std::move(*network);
  return std::move(*snapshot);
}

}  // namespace

void register_hardware_commands(CommandTable& table) {
  table.add("get_system_info", system_snapshot);
  table.add("get_hardware_snapshot", system_snapshot);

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
