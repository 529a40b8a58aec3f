#pragma once
// The named commands the pages may invoke. Each area registers its own.
#include <map>
#include <stdexcept>
#include <string>

#include "commands/command_context.h"

namespace qb {

class CommandTable {
 public:
  // A name is taken once: a second registration would silently replace the
  // first body, so it throws std::logic_error and the first stays.
  void add(const std::string& name, CommandBody body) {
    if (!bodies_.emplace(name, std::move(body)).second) {
      throw std::logic_error("command " + name + " is registered twice");
    }
  }
  // Exact, case-sensitive match; null for any other name.
  const CommandBody* find(const std::string& name) const {
    auto it = bodies_.find(name);
    return it == bodies_.end() ? nullptr : &it->second;
  }
  size_t size() const { return bodies_.size(); }

 private:
  std::map<std::string, CommandBody> bodies_;
};

// Every command of the program.
const CommandTable& command_table();

void register_core_commands(CommandTable& table);
void register_tweak_commands(CommandTable& table);
void register_tweak_set_commands(CommandTable& table);
void register_power_network_commands(CommandTable& table);
void register_hardware_commands(CommandTable& table);
void register_ai_analysis_commands(CommandTable& table);
void register_maintenance_commands(CommandTable& table);
void register_ai_engine_commands(CommandTable& table);
// The assistant's four commands.
void register_assistant_commands(CommandTable& table);

}  // namespace qb
