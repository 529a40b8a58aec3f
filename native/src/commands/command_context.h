#pragma once
// What a command body works with: its typed arguments, the application
// handle and the shared state. Bodies stay short: read the arguments, call
// the domain, shape the reply.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/app.h"
#include "state/app_state.h"
#include "util/json_text.h"
#include "util/result.h"
#include "util/runtime.h"

namespace qb {

// A success value, already written as JSON text.
struct JsonReply {
  std::string text;
};
using CommandResult = Result<JsonReply>;

inline JsonReply reply(const json& value) { return JsonReply{to_json_text(value)}; }
inline JsonReply reply(const ordered_json& value) { return JsonReply{to_json_text(value)}; }
inline JsonReply reply_null() { return JsonReply{"null"}; }

struct Invocation;

class CommandContext {
 public:
  CommandContext(AppHandle app, Invocation& invocation);

  // Argument readers. A missing key or a value of the wrong shape stops the
  // command with the "invalid args" rejection; the body never sees it.
  std::string text(std::string_view key);
  std::vector<std::string> text_list(std::string_view key);
  bool boolean(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  // Absent and null read as none; otherwise a whole number from 0 up.
  std::optional<uint64_t> optional_count(std::string_view key);
  // Absent and null read as false.
  bool optional_flag(std::string_view key);
  // Absent and null both read as none. The value is moved out of the
  // payload, never copied (a copy recurses through every level), so each key
  // is read once.
  std::optional<json> optional_json(std::string_view key);

  App& app() { return *app_; }
  const AppHandle& app_handle() { return app_; }
  AppState& state() { return *app_->state; }
  Machine& machine() { return *app_->state->machine; }

  // Runs long work on the blocking pool and waits for it here.
  template <class F>
  auto run_blocking(F&& work) {
    return Runtime::instance().run_blocking(std::forward<F>(work));
  }

 private:
  json* find(std::string_view key);
  AppHandle app_;
  Invocation& invocation_;
};

using CommandBody = std::function<CommandResult(CommandContext&)>;

}  // namespace qb
