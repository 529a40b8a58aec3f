#pragma once
// The one entry for every invoked command: a known name becomes a detached
// task of the runtime that reads the arguments, runs the body and answers
// exactly once; any other name is refused.
#include <functional>
#include <string>

#include "commands/command_table.h"
#include "state/app.h"
#include "util/json_text.h"

namespace qb {

// How a command answered: a JSON text on success, the bare error text on
// failure.
struct InvokeOutcome {
  bool ok = false;
  std::string text;
};

struct Invocation {
  std::string command;
  json payload = json::object();
  // The page sent raw bytes instead of a JSON object.
  bool bytes_payload = false;
  // Called exactly once, from the thread on which the task ends.
  std::function<void(const InvokeOutcome&)> respond;
};

std::string command_not_found_text(const std::string& name);

// The refusal of a call whose arguments nest deeper than kMaxJsonDepth; such
// a call never reaches its command.
std::string arguments_too_deep_text(const std::string& name);

class Dispatcher {
 public:
  Dispatcher(AppHandle app, const CommandTable& table) : app_(std::move(app)), table_(table) {}

  // True when the name is a command: its task is started and owns the
  // invocation from then on. False leaves the invocation untouched.
  bool invoke_handler(Invocation& invocation);

  // The framework's road: the handler, then "Command {} not found" for a
  // name it did not take.
  void dispatch(Invocation invocation);

 private:
  AppHandle app_;
  const CommandTable& table_;
};

// Dispatches and waits for the answer; for tools and tests.
InvokeOutcome invoke_and_wait(Dispatcher& dispatcher, const std::string& command, json payload = json::object());

}  // namespace qb
