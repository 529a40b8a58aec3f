#pragma once
// `quillbright --serve`: the loopback host in place of the windows, until the
// process is asked to end.
#include "state/app.h"
#include "state/invocation.h"

namespace qb {

// REQUIRES: setup_app has run on `app`, and catch_end_requests ran before
// any thread started. Prints the address to open, serves `commands` until
// the program is asked to end, then waits for the change under way and
// writes out the answers made (end_request.h) before it stops. Answers the
// process exit code.
int serve_until_end_request(const AppHandle& app, const CommandRoad& commands, int port);

}  // namespace qb
