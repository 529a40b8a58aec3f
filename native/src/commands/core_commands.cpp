// Window hand-over and database maintenance commands.
#include "commands/command_table.h"
#include "database/database_maintenance.h"

namespace qb {

void register_core_commands(CommandTable& table) {
  table.add("finish_splash", [](CommandContext& ctx) -> CommandResult {
    if (auto done = ctx.app().windows->finish_splash(); !done) return done.error();
    return reply_null();
  });

  table.add("export_database", [](CommandContext& ctx) -> CommandResult {
    auto db = ctx.state().db->lock();
    if (!db) return db.error();
    auto exported = export_database(**db);
    if (!exported) return exported.error();
    return reply(*exported);
  });

  table.add("vacuum_database", [](CommandContext& ctx) -> CommandResult {
    auto db = ctx.state().db->lock();
    if (!db) return db.error();
    if (auto done = (*db)->execute_sql("VACUUM", {}); !done) return done.error();
    return reply_null();
  });
}

}  // namespace qb
