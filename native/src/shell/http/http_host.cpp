#include "shell/http/http_host.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <future>

#include "shell/asset_request.h"
#include "shell/http/loopback_checks.h"
#include "shell/page_invoke.h"

namespace qb {

namespace {

constexpr size_t kMaxInvokeBodyBytes = size_t{1} << 20;

void refuse(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

// The page shell gets the bridge as an ordinary same-origin script ahead of
// its own, so it runs first without needing an inline-script exception in
// the security policy.
std::string with_bridge_script(std::string html) {
  const std::string tag = "<script src=\"" + std::string(kBridgeScriptPath) + "\"></script>";
  std::string lower = html;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t head = lower.find("<head");
  size_t at = head == std::string::npos ? std::string::npos : lower.find('>', head);
  if (at == std::string::npos) return tag + html;
  html.insert(at + 1, tag);
  return html;
}

}  // namespace

HttpHost::HttpHost(const AppContext& context, Dispatcher& dispatcher, HttpHostOptions options)
    : context_(context), dispatcher_(dispatcher), options_(std::move(options)) {}

HttpHost::~HttpHost() { stop(); }

std::string HttpHost::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + options_.token; }

Result<int> HttpHost::start() {
  if (server_) return make_error("the loopback host is already running");
  if (options_.token.empty()) return make_error("the loopback host needs a token");
  server_ = std::make_unique<httplib::Server>();
  server_->set_payload_max_length(kMaxInvokeBodyBytes);
  // The library's default also sets SO_REUSEPORT, which would let a second
  // process listen on our port beside us and receive some of the page's
  // requests; address reuse alone is enough for quick restarts.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  });
  install_routes();
  int port = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                                : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
  if (port <= 0) {
    server_.reset();
    return make_error("cannot listen on 127.0.0.1 port " + std::to_string(options_.port));
  }
  port_ = port;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([server = server_.get(), finished] {
    server->listen_after_bind();
    finished->store(true);
  });
  // A stop() that came before the server loop started would be lost and
  // leave stop() waiting forever, so start() returns only once it runs.
  while (!server_->is_running() && !finished->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (finished->load()) {
    thread_.join();
    server_.reset();
    return make_error("the loopback host stopped as it started");
  }
  return port_;
}

void HttpHost::stop() {
  if (!server_) return;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

void HttpHost::install_routes() {
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value_count("Host") != 1 || !loopback_host_allowed(req.get_header_value("Host"), port_)) {
      refuse(res, 403, "Forbidden");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!loopback_method_allowed(req.method, req.path)) {
      refuse(res, 403, "Forbidden");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server_->Get(std::string(kBridgeScriptPath), [this](const httplib::Request&, httplib::Response& res) {
    PageBridgeValues values;
    values.window_label = options_.window_label;
    values.os = options_.os;
    values.transport = BridgeTransport::http_fetch;
    res.set_header("Cache-Control", "no-store");
    res.set_content(page_bridge_script(values), "text/javascript");
  });

  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    // The raw target: the asset lookup does its own percent-decoding.
    AssetResponse asset = handle_asset_request(context_, req.target);
    res.status = asset.status;
    for (const auto& [name, value] : asset.headers) res.set_header(name, value);
    std::string body = std::move(asset.body);
    if (asset.served_key.size() >= 5 && asset.served_key.compare(asset.served_key.size() - 5, 5, ".html") == 0) {
      body = with_bridge_script(std::move(body));
    }
    res.set_content(body, asset.content_type);
  });

  server_->Post(std::string(kInvokePath), [this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value_count(std::string(kTokenHeader)) != 1 ||
        !token_matches(req.get_header_value(std::string(kTokenHeader)), options_.token) ||
        req.get_header_value_count("Origin") != 1 ||
        !loopback_origin_allowed(req.get_header_value("Origin"), req.get_header_value("Host"))) {
      refuse(res, 403, "Forbidden");
      return;
    }
    auto message = parse_page_message(req.body, PageMessageId::absent);
    if (!message) {
      refuse(res, 400, "invoke body must be a JSON object with a command name");
      return;
    }
    Invocation inv;
    inv.command = std::move(message->command);
    inv.payload = std::move(message->args);
    auto answer = std::make_shared<std::promise<InvokeOutcome>>();
    auto future = answer->get_future();
    inv.respond = [answer](const InvokeOutcome& outcome) { answer->set_value(outcome); };
    handle_page_invoke(context_, dispatcher_, options_.window_label, std::move(inv));
    const InvokeOutcome outcome = future.get();
    res.set_header(std::string(kOutcomeHeader), outcome.ok ? "ok" : "error");
    res.set_header("Cache-Control", "no-store");
    res.set_content(outcome.text, outcome.ok ? "application/json" : "text/plain; charset=utf-8");
  });
}

}  // namespace qb
