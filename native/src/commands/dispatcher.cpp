#include "commands/dispatcher.h"

#include <future>
#include <memory>

#include "commands/invalid_args.h"
#include "util/name_text.h"
#include "util/runtime.h"

namespace qb {

std::string command_not_found_text(const std::string& name) { return "Command " + echoed_name(name) + " not found"; }

namespace {

// Runs the body and turns whatever it ends with into the one answer.
InvokeOutcome run_body(const AppHandle& app, const CommandBody& body, Invocation& invocation) {
  try {
    CommandContext ctx(app, invocation);
    CommandResult result = body(ctx);
    return result.ok() ? InvokeOutcome{true, result->text} : InvokeOutcome{false, result.error_text()};
  } catch (const InvalidArgs& e) {
    return InvokeOutcome{false, e.what()};
  } catch (const std::exception& e) {
    // A fault inside the body still answers the page instead of leaving
    // its call pending.
    return InvokeOutcome{false, std::string("command ") + invocation.command + " failed: " + e.what()};
  } catch (...) {
    return InvokeOutcome{false, std::string("command ") + invocation.command + " failed"};
  }
}

}  // namespace

bool Dispatcher::invoke_handler(Invocation& invocation) {
  const CommandBody* body = table_.find(invocation.command);
  if (!body) return false;
  auto owned = std::make_shared<Invocation>(std::move(invocation));
  AppHandle app = app_;
  Runtime::instance().spawn([app, owned, body] {
    const InvokeOutcome outcome = run_body(app, *body, *owned);
    if (owned->respond) owned->respond(outcome);
  });
  return true;
}

InvokeOutcome Dispatcher::run_here(const std::string& command, json payload) {
  const CommandBody* body = table_.find(command);
  if (!body) return InvokeOutcome{false, command_not_found_text(command)};
  Invocation invocation;
  invocation.command = command;
  invocation.payload = std::move(payload);
  return run_body(app_, *body, invocation);
}

void Dispatcher::dispatch(Invocation invocation) {
  if (invoke_handler(invocation)) return;
  if (invocation.respond) invocation.respond(InvokeOutcome{false, command_not_found_text(invocation.command)});
}

CommandRoad make_command_road(AppHandle app, const CommandTable& table) {
  auto dispatcher = std::make_shared<Dispatcher>(std::move(app), table);
  return [dispatcher](Invocation invocation) { dispatcher->dispatch(std::move(invocation)); };
}

InvokeOutcome invoke_and_wait(Dispatcher& dispatcher, const std::string& command, json payload) {
  auto promise = std::make_shared<std::promise<InvokeOutcome>>();
  auto future = promise->get_future();
  Invocation inv;
  inv.command = command;
  inv.payload = std::move(payload);
  inv.respond = [promise](const InvokeOutcome& outcome) { promise->set_value(outcome); };
  dispatcher.dispatch(std::move(inv));
  return future.get();
}

}  // namespace qb
