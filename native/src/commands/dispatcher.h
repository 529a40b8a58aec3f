#pragma once
// The one entry for every invoked command: a known name becomes a detached
// task of the runtime that reads the arguments, runs the body and answers
// exactly once; any other name is refused.
#include <functional>
#include <string>

#include "commands/command_table.h"
#include "state/app.h"
#include "state/invocation.h"
#include "util/json_text.h"

namespace qb {

std::string command_not_found_text(const std::string& name);

class Dispatcher {
 public:
  Dispatcher(AppHandle app, const CommandTable& table) : app_(std::move(app)), table_(table) {}

  // True when the name is a command: its task is started and owns the
  // invocation from then on. False leaves the invocation untouched.
  bool invoke_handler(Invocation& invocation);

  // The framework's road: the handler, then "Command {} not found" for a
  // name it did not take.
  void dispatch(Invocation invocation);

  // The command run on the calling thread, its answer returned: for a
  // tool that runs one command after another and has nothing else to do
  // meanwhile (no task started, no thread to hand the answer back from).
  InvokeOutcome run_here(const std::string& command, json payload = json::object());

  // dispatch() as the hosts take it. The dispatcher must outlive the road.
  CommandRoad road() {
    return [this](Invocation invocation) { dispatch(std::move(invocation)); };
  }

 private:
  AppHandle app_;
  const CommandTable& table_;
};

// The road over a dispatcher of its own, which lives as long as the road
// (or a copy of it) does: what the wiring hands to the window hosts.
CommandRoad make_command_road(AppHandle app, const CommandTable& table);

// Dispatches and waits for the answer; for tools and tests.
InvokeOutcome invoke_and_wait(Dispatcher& dispatcher, const std::string& command, json payload = json::object());

}  // namespace qb
