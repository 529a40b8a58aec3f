// Profiles and restore points: tweaks changed in groups, each change recorded.
#include <utility>

#include "commands/command_table.h"
#include "tweaks/optimisation_profiles.h"
#include "tweaks/restore_points.h"

namespace qb {
namespace {

TweakWorkplace tweak_workplace(CommandContext& ctx) {
  return TweakWorkplace{ctx.machine(), *ctx.state().db, *ctx.app().console, *ctx.state().changes};
}

// A run waits for the change lock, which another run, in this or another
// process, may hold for seconds, and a restore point waits for Windows to
// make its own: they wait on the blocking pool, which grows on demand, so
// that a queue of them never occupies the workers every read needs. The
// arguments are read before, on the task.
template <class Work>
auto on_blocking_pool(CommandContext& ctx, Work&& work) -> decltype(work()) {
  auto done = ctx.run_blocking(std::forward<Work>(work));
  if (!done) return done.error();
  return std::move(*done);
}

}  // namespace

void register_tweak_set_commands(CommandTable& table) {
  table.add("get_optimisation_profiles", [](CommandContext& ctx) -> Result<std::vector<ProfileRecord>> {
    return get_optimisation_profiles(*ctx.state().db);
  });

  table.add("create_optimisation_profile", [](CommandContext& ctx) -> Result<Nothing> {
    const std::string name = ctx.text("name");
    const std::string description = ctx.text("description");
    const std::vector<std::string> tweak_ids = ctx.text_list("tweakIds");
    if (auto done = create_optimisation_profile(*ctx.state().db, ctx.machine(), name, description, tweak_ids); !done) {
      return done.error();
    }
    return Nothing{};
  });

  table.add("delete_optimisation_profile", [](CommandContext& ctx) -> Result<Nothing> {
    if (auto done = delete_optimisation_profile(*ctx.state().db, ctx.text("profileId")); !done) return done.error();
    return Nothing{};
  });

  table.add("apply_optimisation_profile", [](CommandContext& ctx) -> Result<ProfileApplyCounts> {
    const std::string profile_id = ctx.text("profileId");
    return on_blocking_pool(ctx, [&] { return apply_optimisation_profile(tweak_workplace(ctx), profile_id); });
  });

  table.add("create_restore_point", [](CommandContext& ctx) -> Result<RestorePointCreated> {
    const std::string name = ctx.text("name");
    return on_blocking_pool(ctx, [&] { return create_restore_point(tweak_workplace(ctx), name); });
  });

  table.add("restore_from_point", [](CommandContext& ctx) -> Result<SnapshotRestoreCounts> {
    const std::string point_id = ctx.text("pointId");
    return on_blocking_pool(ctx, [&] { return restore_from_point(tweak_workplace(ctx), point_id); });
  });
}

}  // namespace qb
