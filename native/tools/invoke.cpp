// quillbright-invoke COMMAND [JSON-ARGS] [COMMAND [JSON-ARGS]]...: runs the
// program's start-up on its data folder, then the commands one after
// another on its own thread through the command table the windows use (so
// later commands see what earlier ones did, e.g. init_ai then ask_ai), and
// prints each reply on standard output or its error text on standard
// error. Exit 0 when every command answered, 1 otherwise.
//
// quillbright-invoke --reply-shapes: prints each command's name to the
// shape of its reply, as the command table declares it, and starts nothing.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/setup.h"
#include "commands/dispatcher.h"
#include "platform/default_machine.h"
#include "state/app.h"
#include "util/console.h"
#include "util/json_reader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    qb::write_line(stderr, "usage: quillbright-invoke COMMAND [JSON-ARGS] [COMMAND [JSON-ARGS]]...");
    return 2;
  }
  if (std::string(argv[1]) == "--reply-shapes") {
    qb::write_line(stdout, qb::to_json_text(qb::command_table().reply_shapes()));
    return 0;
  }
  // An argument that opens a JSON object belongs to the command before it.
  std::vector<std::pair<std::string, qb::json>> calls;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg.front() == '{') {
      if (calls.empty() || !calls.back().second.empty()) {
        qb::write_line(stderr, "JSON-ARGS must follow a COMMAND");
        return 2;
      }
      auto parsed = qb::parse_json(arg);
      if (!parsed) {
        qb::write_line(stderr, "JSON-ARGS is not valid JSON: " + parsed.error_text());
        return 2;
      }
      calls.back().second = std::move(*parsed);
      continue;
    }
    calls.emplace_back(arg, qb::json::object());
  }

  auto app = std::make_shared<qb::App>();
  app->console = std::make_shared<qb::Console>(/*quiet_stdout=*/true);
  qb::SetupOptions options;
  options.start_background = false;
  options.open_machine = qb::open_default_machine;
  if (auto done = qb::setup_app(app, options); !done) {
    qb::write_line(stderr, qb::setup_failure_text(done.error_text()));
    return 1;
  }

  qb::Dispatcher dispatcher(app, qb::command_table());
  int status = 0;
  for (const auto& [command, payload] : calls) {
    const auto outcome = dispatcher.run_here(command, payload);
    if (outcome.ok) {
      qb::write_line(stdout, outcome.text);
    } else {
      qb::write_line(stderr, outcome.text);
      status = 1;
    }
  }
  return status;
}
