#pragma once
// The fake's record of what the host asked and what the played browser saw:
// one JSON object a line in the file named by QB_FAKE_WEBVIEW2_LOG, each
// with "ev" (what happened) and "ms" (milliseconds since the fake loaded).
// Every line is flushed at once: the test may end the program at any point.
#include <nlohmann/json.hpp>

namespace qb_fake {

using json = nlohmann::json;

void log_event(const char* ev, json fields = json::object());

}  // namespace qb_fake
