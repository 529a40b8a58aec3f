// Profiles and restore points: tweaks changed in groups, each change recorded.
#include "commands/command_table.h"
#include "tweaks/optimisation_profiles.h"
#include "tweaks/restore_points.h"

namespace qb {
namespace {

TweakWorkplace tweak_workplace(CommandContext& ctx) {
  return TweakWorkplace{ctx.machine(), *ctx.state().db, *ctx.app().console, *ctx.state().changes};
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
    return apply_optimisation_profile(tweak_workplace(ctx), ctx.text("profileId"));
  });

  table.add("create_restore_point", [](CommandContext& ctx) -> Result<RestorePointCreated> {
    return create_restore_point(tweak_workplace(ctx), ctx.text("name"));
  });

  table.add("restore_from_point", [](CommandContext& ctx) -> Result<SnapshotRestoreCounts> {
    return restore_from_point(tweak_workplace(ctx), ctx.text("pointId"));
  });
}

}  // namespace qb
