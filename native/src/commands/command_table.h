#pragma once
// The named commands the pages may invoke. Each area registers its own.
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "commands/command_context.h"
#include "util/json_record.h"

namespace qb {

namespace command_reply {

template <class R>
struct answered;
template <class T>
struct answered<Result<T>> {
  using type = T;
};

// A reply written from its declaration. A body that answers JsonReply (text
// already written, as some tests' bodies do) declares nothing: its shape is
// "unknown", which the reply types of the front end never are.
template <class T>
JsonReply write(const T& answer) {
  if constexpr (std::is_same_v<T, JsonReply>) {
    return answer;
  } else {
    return JsonReply{record_text(answer)};
  }
}

template <class T>
ordered_json shape() {
  if constexpr (std::is_same_v<T, JsonReply>) {
    return "unknown";
  } else {
    return record_shape<T>();
  }
}

}  // namespace command_reply

class CommandTable {
 public:
  // The body answers Result<T>, T the reply as declared (util/json_record.h):
  // the table writes its JSON and describes its shape from that one
  // declaration.
  // A name is taken once: a second registration would silently replace the
  // first body, so it throws std::logic_error and the first stays.
  template <class Body>
  void add(const std::string& name, Body body) {
    using Reply = typename command_reply::answered<std::invoke_result_t<Body&, CommandContext&>>::type;
    CommandBody run = [body = std::move(body)](CommandContext& ctx) mutable -> CommandResult {
      auto answer = body(ctx);
      if (!answer) return answer.error();
      return command_reply::write(*answer);
    };
    if (!commands_.emplace(name, Command{std::move(run), &command_reply::shape<Reply>}).second) {
      throw std::logic_error("command " + name + " is registered twice");
    }
  }

  // Exact, case-sensitive match; null for any other name.
  const CommandBody* find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second.body;
  }
  size_t size() const { return commands_.size(); }

  // Each command's name to the shape of its reply (record_shape).
  ordered_json reply_shapes() const;

 private:
  struct Command {
    CommandBody body;
    ordered_json (*shape)();
  };
  std::map<std::string, Command> commands_;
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
