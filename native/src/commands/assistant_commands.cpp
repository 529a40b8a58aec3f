#include "commands/command_table.h"

namespace qb {

void register_assistant_commands(CommandTable& table) {
  register_ai_analysis_commands(table);
  register_ai_engine_commands(table);
}

}  // namespace qb
