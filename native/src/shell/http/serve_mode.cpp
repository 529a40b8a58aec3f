#include "shell/http/serve_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/end_request.h"
#include "platform/free_memory.h"
#include "shell/app_context.h"
#include "shell/commands_in_flight.h"
#include "shell/http/http_host.h"
#include "util/console.h"

namespace qb {

namespace {

std::chrono::milliseconds time_left(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

int serve_until_end_request(const AppHandle& app, const CommandRoad& commands, int port) {
  const AppContext context = generated_context(embedded_assets());

  auto token = make_loopback_token();
  if (!token) {
    app->console->err(token.error_text());
    return 1;
  }
  // The server makes an answer of up to a few megabytes per file fetched;
  // after a burst of them the process returns to its size before it.
  give_large_blocks_back_at_once();
  HttpHostOptions options;
  options.port = port;
  options.token = *token;
  // Counted, so that the end can wait for the answers of the commands
  // still running.
  CommandsInFlight in_flight;
  HttpHost host(context, in_flight.count(commands), options);
  if (auto started = host.start(); !started) {
    app->console->err(started.error_text());
    return 1;
  }
  if (context.assets.size() == 0) {
    app->console->err("The front end is not built into this program (run npm run build); pages will not load");
  }
  // Written even when other console output is quiet: the caller needs it.
  write_line(stdout, "Quillbright is serving at " + host.url());

  wait_for_end_request();
  // The rule of every road that ends the program (end_request.h): from now
  // on no change starts, and the one under way finishes and writes its row.
  // The server keeps serving meanwhile, so a change sent now is answered
  // with its refusal; then the pages get the answers made, where their
  // connections still stand, and the program ends.
  if (auto cut = finish_change_under_way()) app->console->err(*cut);
  in_flight.wait_until_none(time_left(end_wait_until(kAnswerMoment)));
  host.stop_after_answers(end_wait_until(kAnswerMoment));
  return 0;
}

}  // namespace qb
