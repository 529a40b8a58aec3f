#include "shell/http/serve_mode.h"

#include <cstdio>

#include "platform/end_request.h"
#include "platform/free_memory.h"
#include "shell/app_context.h"
#include "shell/http/http_host.h"
#include "util/console.h"

namespace qb {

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
  HttpHost host(context, commands, options);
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
  host.stop();
  return 0;
}

}  // namespace qb
