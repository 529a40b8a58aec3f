#include "commands/command_table.h"

namespace qb {

ordered_json CommandTable::reply_shapes() const {
  ordered_json shapes = ordered_json::object();
  for (const auto& [name, command] : commands_) shapes[name] = command.shape();
  return shapes;
}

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
