#pragma once
// Loopback mode: the embedded front end and the invoke road served over
// HTTP, for a browser and for the browser tests. Off unless asked for. It
// listens on 127.0.0.1 only; every request must name this host and port in
// Host, and every invoke must also carry the per-run token and come from the
// same origin. Anything else is refused with 403, from the request's head
// alone, before any of its body is read.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "state/invocation.h"
#include "shell/app_context.h"
#include "shell/http/answer_worker.h"
#include "shell/http/loopback_server.h"
#include "shell/page_bridge_script.h"
#include "util/result.h"

namespace qb {

struct HttpHostOptions {
  // 0 picks a free port.
  int port = 0;
  // Required in the token header of every invoke; never empty.
  std::string token;
  // The label the pages of this mode report and invoke as.
  std::string window_label = "main";
  OsPageValues os;
  // Limits and time limits of the server; its port is the one above.
  LoopbackServerOptions server;
};

// Where the page loads the bridge script from in this mode.
inline constexpr std::string_view kBridgeScriptPath = "/__quillbright/bridge.js";

class HttpHost {
 public:
  // `context` must outlive the host. Invokes go to `commands`.
  HttpHost(const AppContext& context, CommandRoad commands, HttpHostOptions options);
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own; answers the port.
  Result<int> start();
  // Stops serving and waits for the serving thread. Commands still running
  // finish, but their answers are dropped. Safe to call twice.
  void stop();
  // Takes no more requests, writes out the answers made so far until none
  // is left or `until` comes (LoopbackServer::stop_after_answers), then
  // stops as stop() does.
  void stop_after_answers(std::chrono::steady_clock::time_point until);

  int port() const { return port_; }
  // The address to open: http://127.0.0.1:PORT/?token=TOKEN
  std::string url() const;

 private:
  std::optional<HttpResponse> admit(const HttpRequestHead& head) const;
  void handle(HttpRequest request, HttpReply reply);
  HttpResponse serve_file(const HttpRequest& request) const;
  void invoke(const HttpRequest& request, HttpReply reply);

  const AppContext& context_;
  CommandRoad commands_;
  HttpHostOptions options_;
  // The bridge never changes while the host runs (its values are fixed at
  // construction), so it is made once and the page names it by a version
  // taken from its bytes: a reload then runs it from the browser's cache
  // instead of waiting on one more round trip before anything can draw.
  std::string bridge_script_;
  std::string bridge_src_;
  // The tag the page shell gets, naming `bridge_src_`.
  std::string bridge_tag_;
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<AnswerWorker> files_;
  int port_ = 0;
};

// 32 random bytes from the system's random source, as 64 hex digits.
Result<std::string> make_loopback_token();

}  // namespace qb
