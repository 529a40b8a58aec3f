#include "commands/command_table.h"

namespace qb {

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    register_core_commands(t);
    register_tweak_commands(t);
    register_tweak_set_commands(t);
    register_power_network_commands(t);
    register_hardware_commands(t);
    register_maintenance_commands(t);
    register_assistant_commands(t);
    return t;
  }();
  return table;
}

}  // namespace qb
