// quillbright-invoke COMMAND [JSON-ARGS] [COMMAND [JSON-ARGS]]...: runs the
// program's start-up on its data folder, then the commands one after
// another on its own thread through the command table the windows use (so
// later commands see what earlier ones did, e.g. init_ai then ask_ai), and
// prints each reply on standard output or its error text on standard
// error. Exit 0 when every command answered, 1 otherwise.
//
// Ctrl+C, the console closing, a log-off or a shutdown end it between
// changes: the change under way is finished, no further change or command
// starts, and what was done is printed (Windows gives a closed console's
// process 5 s). On Windows the session's end is heard by a hidden window
// of the tool's own, since Windows tells it only to windows; while another
// program may still cancel it, no new change starts either.
//
// quillbright-invoke --reply-shapes: prints each command's name to the
// shape of its reply, as the command table declares it, and starts nothing.
// quillbright-invoke --help: prints the usage, the data folder and the
// commands, and starts nothing either.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/setup.h"
#include "commands/dispatcher.h"
#include "platform/default_machine.h"
#include "platform/end_request.h"
#include "state/app.h"
#include "util/console.h"
#include "util/json_reader.h"

namespace {

// Waits for an end request, then for the change under way (never past the
// system's own deadline); the command answers and main returns meanwhile.
// A command still running after that (one that makes no change, a question
// to the assistant) is ended with the process.
void end_when_asked() {
  std::thread([] {
    qb::wait_for_end_request();
    qb::wait_for_uncut_work(qb::end_wait_until(qb::kChangeFinishLimit));
    std::this_thread::sleep_for(qb::kAnswerMoment);
    std::fflush(stdout);
    qb::write_line(stderr, "Asked to close: the command still running was stopped");
    std::_Exit(130);
  }).detach();
}

constexpr const char* kUsage = "usage: quillbright-invoke COMMAND [JSON-ARGS] [COMMAND [JSON-ARGS]]...";

// Everything help says is known without opening anything: the data folder
// is only named, not made.
std::string help_text() {
  std::string text = std::string(kUsage) +
                     "\n       quillbright-invoke --reply-shapes\n       quillbright-invoke --help\n\n"
                     "Runs each COMMAND, with its JSON-ARGS object, through the program's own commands on its data "
                     "folder,\nand prints each reply as JSON on standard output, or its error text on standard error "
                     "(exit 1).\n--reply-shapes prints the shape of every command's reply.\n\nData folder: " +
                     qb::resolve_data_dir(qb::App().identifier).string() + "\n\nCommands:\n";
  const qb::ordered_json shapes = qb::command_table().reply_shapes();
  for (const auto& [name, shape] : shapes.items()) text += "  " + name + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    qb::write_line(stderr, kUsage);
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--reply-shapes") {
    qb::write_line(stdout, qb::to_json_text(qb::command_table().reply_shapes()));
    return 0;
  }
  if (first == "--help" || first == "-h") {
    std::fputs(help_text().c_str(), stdout);
    return 0;
  }
  // No command begins with a dash: an option this tool does not know is
  // refused before a data folder is touched.
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      qb::write_line(stderr, "unknown option " + std::string(argv[i]) + " (quillbright-invoke --help lists what it takes)");
      return 2;
    }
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

  // Before any other thread starts, so no worker is picked to take the
  // request.
  qb::catch_end_requests();
  qb::hear_session_end();
  end_when_asked();

  auto app = std::make_shared<qb::App>();
  app->console = std::make_shared<qb::Console>(/*quiet_stdout=*/true);
  qb::SetupOptions options;
  options.start_background = false;
  // A tool's start is kept short; the program checks the database at its
  // own start.
  options.database_check = std::nullopt;
  options.open_machine = qb::open_default_machine;
  if (auto done = qb::setup_app(app, options); !done) {
    qb::write_line(stderr, qb::setup_failure_text(done.error_text()));
    return 1;
  }

  qb::Dispatcher dispatcher(app, qb::command_table());
  int status = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto& [command, payload] = calls[i];
    if (qb::end_requested()) {
      std::string left;
      for (size_t j = i; j < calls.size(); ++j) left += (left.empty() ? "" : ", ") + calls[j].first;
      qb::write_line(stderr, "Asked to close after " + std::to_string(i) + " of " + std::to_string(calls.size()) +
                                 " commands; not run: " + left);
      return 1;
    }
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
