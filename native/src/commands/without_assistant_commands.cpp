// Builds without the assistant register none of its four commands, so
// invoking one answers the dispatcher's "Command {} not found".
#include "commands/command_table.h"

namespace qb {

void register_assistant_commands(CommandTable&) {}

}  // namespace qb
