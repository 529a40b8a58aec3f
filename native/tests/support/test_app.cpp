#include "support/test_app.h"

#include <stdexcept>

#include "app/setup.h"

namespace qb::test {

TestApp::TestApp(std::shared_ptr<Machine> machine, Output output) : app_(std::make_shared<App>()) {
  app_->data_dir = dir_ / "data";
  app_->resource_dir = dir_ / "resources";
  app_->console = std::make_shared<Console>(/*quiet_stdout=*/output == Output::quiet);
  SetupOptions options;
  options.start_background = false;
  options.windows = windows_;
  options.open_machine = [machine](const std::filesystem::path&) -> Result<std::shared_ptr<Machine>> {
    return machine ? machine : std::make_shared<Machine>();
  };
  if (auto done = setup_app(app_, options); !done) throw std::runtime_error(done.error_text());
  dispatcher_ = std::make_unique<Dispatcher>(app_, command_table());
}

InvokeOutcome TestApp::invoke(const std::string& command, json payload) {
  return invoke_and_wait(*dispatcher_, command, std::move(payload));
}

void TestApp::dispatch(const std::string& command, json payload, std::function<void(const InvokeOutcome&)> respond) {
  Invocation invocation;
  invocation.command = command;
  invocation.payload = std::move(payload);
  invocation.respond = std::move(respond);
  dispatcher_->dispatch(std::move(invocation));
}

json TestApp::ok(const std::string& command, json payload) {
  auto outcome = invoke(command, std::move(payload));
  if (!outcome.ok) throw std::runtime_error(command + " failed: " + outcome.text);
  return json::parse(outcome.text);
}

}  // namespace qb::test
