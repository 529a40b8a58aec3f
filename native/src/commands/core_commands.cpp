// Window hand-over and database maintenance commands.
#include "commands/command_table.h"
#include "database/database_maintenance.h"

namespace qb {

void register_core_commands(CommandTable& table) {
  table.add("finish_splash", [](CommandContext& ctx) -> Result<Nothing> {
    if (auto done = ctx.app().windows->finish_splash(); !done) return done.error();
    return Nothing{};
  });

  table.add("export_database", [](CommandContext& ctx) -> Result<DatabaseExport> {
    auto db = ctx.state().db->lock();
    if (!db) return db.error();
    return export_database(**db);
  });

  table.add("vacuum_database", [](CommandContext& ctx) -> Result<Nothing> {
    auto db = ctx.state().db->lock();
    if (!db) return db.error();
    if (auto done = (*db)->execute_sql("VACUUM", {}); !done) return done.error();
    return Nothing{};
  });
}

}  // namespace qb
