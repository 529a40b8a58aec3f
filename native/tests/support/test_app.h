#pragma once
// The one application fixture: the program's own setup (database, shared
// state, assistant engine) on a scratch data folder and the given machine,
// without the background tasks, and a dispatcher for its commands.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "commands/dispatcher.h"
#include "platform/machine.h"
#include "shell/window_host.h"
#include "state/app.h"
#include "state/app_state.h"
#include "support/scratch_dir.h"

namespace qb::test {

class TestApp {
 public:
  // Console lines on standard output: most command tests keep them quiet;
  // tests that read them take them.
  enum class Output { quiet, shown };

  // `machine` null: an empty machine bundle (enough for commands that do not
  // touch the platform).
  explicit TestApp(std::shared_ptr<Machine> machine = nullptr, Output output = Output::quiet);

  InvokeOutcome invoke(const std::string& command, json payload = json::object());
  // The reply of a command that must succeed, parsed.
  json ok(const std::string& command, json payload = json::object());
  // Dispatches without waiting, as a window host does: `respond` gets the
  // answer on the thread the command's task ends on.
  void dispatch(const std::string& command, json payload, std::function<void(const InvokeOutcome&)> respond);

  const AppHandle& app() const { return app_; }
  // The headless windows the commands act on.
  WindowHost& windows() { return *windows_; }
  AppState& state() { return *app_->state; }
  const std::filesystem::path& data_dir() const { return app_->data_dir; }
  // The models folder the assistant searches in the data folder.
  std::filesystem::path data_models() const { return app_->data_dir / "models"; }

 private:
  ScratchDir dir_;
  AppHandle app_;
  std::shared_ptr<WindowHost> windows_ = make_headless_window_host();
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace qb::test
