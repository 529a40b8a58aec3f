#pragma once
// One invoked command as a host hands it on, and the road it is handed to.
// The window hosts live above the commands and never see the command
// table: the wiring gives them a CommandRoad over the one dispatcher, as it
// gives the commands a WindowControl over the host.
#include <functional>
#include <string>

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

// Takes an invocation and answers it exactly once through its `respond`:
// a known command runs as its own task, any other name is refused. Returns
// at once; callable from any thread.
using CommandRoad = std::function<void(Invocation)>;

// The refusal of a call whose arguments nest deeper than kMaxJsonDepth; such
// a call never reaches its command.
std::string arguments_too_deep_text(const std::string& name);

}  // namespace qb
