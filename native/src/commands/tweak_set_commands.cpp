// Profiles and restore points: tweaks changed in groups, each change recorded.
#include "commands/command_table.h"
#include "tweaks/optimisation_profiles.h"
#include "tweaks/restore_points.h"

namespace qb {

void register_tweak_set_commands(CommandTable& table) {
  table.add("get_optimisation_profiles", [](CommandContext& ctx) -> CommandResult {
    auto rows = get_optimisation_profiles(*ctx.state().db);
    if (!rows) return rows.error();
    return reply(json(*rows));
  });

  table.add("create_optimisation_profile", [](CommandContext& ctx) -> CommandResult {
    const std::string name = ctx.text("name");
    const std::string description = ctx.text("description");
    const std::vector<std::string> tweak_ids = ctx.text_list("tweakIds");
    if (auto done = create_optimisation_profile(*ctx.state().db, ctx.machine(), name, description, tweak_ids); !done) {
      return done.error();
    }
    return reply_null();
  });

  table.add("delete_optimisation_profile", [](CommandContext& ctx) -> CommandResult {
    if (auto done = delete_optimisation_profile(*ctx.state().db, ctx.text("profileId")); !done) return done.error();
    return reply_null();
  });

  table.add("apply_optimisation_profile", [](CommandContext& ctx) -> CommandResult {
    auto applied = apply_optimisation_profile(*ctx.state().db, ctx.machine(), *ctx.app().console, ctx.text("profileId"));
    if (!applied) return applied.error();
    return reply(*applied);
  });

  table.add("create_restore_point", [](CommandContext& ctx) -> CommandResult {
    auto created = create_restore_point(*ctx.state().db, ctx.machine(), ctx.text("name"));
    if (!created) return created.error();
    return reply(*created);
  });

  table.add("restore_from_point", [](CommandContext& ctx) -> CommandResult {
    auto restored = restore_from_point(*ctx.state().db, ctx.machine(), *ctx.app().console, ctx.text("pointId"));
    if (!restored) return restored.error();
    return reply(*restored);
  });
}

}  // namespace qb
