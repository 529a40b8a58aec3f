#include "shell/http/http_host.h"

#include "shell/asset_request.h"
#include "shell/http/loopback_checks.h"
#include "shell/page_invoke.h"
#include "util/text.h"

namespace qb {

namespace {

HttpResponse forbidden() { return plain_response(403, "Forbidden"); }

std::string bridge_script_tag(const std::string& src) { return "<script src=\"" + src + "\"></script>"; }

PageBridgeValues bridge_values(const HttpHostOptions& options) {
  PageBridgeValues values;
  values.window_label = options.window_label;
  values.os = options.os;
  values.transport = BridgeTransport::http_fetch;
  return values;
}

// Every value of a field that may come more than once, as one list.
std::string joined_fields(const HttpRequestHead& head, std::string_view name) {
  std::string joined;
  for (const auto& [field, value] : head.fields) {
    if (!iequals_ascii(field, name)) continue;
    if (!joined.empty()) joined += ",";
    joined += value;
  }
  return joined;
}

// The page shell gets the bridge as an ordinary same-origin script ahead of
// its own, so it runs first without needing an inline-script exception in
// the security policy.
std::string with_bridge_script(std::string html, const std::string& tag) {
  const std::string lower = ascii_lower(html);
  size_t head = lower.find("<head");
  size_t at = head == std::string::npos ? std::string::npos : lower.find('>', head);
  if (at == std::string::npos) return tag + html;
  html.insert(at + 1, tag);
  return html;
}

bool ends_with_html(const std::string& key) {
  return key.size() >= 5 && key.compare(key.size() - 5, 5, ".html") == 0;
}

}  // namespace

HttpHost::HttpHost(const AppContext& context, CommandRoad commands, HttpHostOptions options)
    : context_(context),
      commands_(std::move(commands)),
      options_(std::move(options)),
      bridge_script_(page_bridge_script(bridge_values(options_))),
      bridge_src_(std::string(kBridgeScriptPath) + "?v=" + fnv1a_hex(bridge_script_)),
      bridge_tag_(bridge_script_tag(bridge_src_)) {}

HttpHost::~HttpHost() { stop(); }

std::string HttpHost::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + options_.token; }

Result<int> HttpHost::start() {
  if (server_) return make_error("the loopback host is already running");
  if (options_.token.empty()) return make_error("the loopback host needs a token");
  LoopbackServerOptions server_options = options_.server;
  server_options.port = options_.port;
  // The server's own refusals and the invoke answers too.
  for (const auto& field : every_answer_fields()) server_options.common_fields.push_back(field);
  LoopbackHandlers handlers;
  handlers.admit = [this](const HttpRequestHead& head) { return admit(head); };
  // An admitted invoke carries the run's token: only the page has it.
  handlers.keeps_place = [](const HttpRequestHead& head) { return head.method == "POST"; };
  handlers.handle = [this](HttpRequest request, HttpReply reply) { handle(std::move(request), std::move(reply)); };
  files_ = std::make_unique<AnswerWorker>();
  server_ = std::make_unique<LoopbackServer>(std::move(server_options), std::move(handlers));
  auto port = server_->start();
  if (!port) {
    server_.reset();
    files_.reset();
    return port.error();
  }
  port_ = *port;
  return port_;
}

void HttpHost::stop() {
  if (!server_) return;
  server_->stop();
  server_.reset();
  files_.reset();
}

void HttpHost::stop_after_answers(std::chrono::steady_clock::time_point until) {
  if (!server_) return;
  server_->stop_after_answers(until);
  stop();
}

std::optional<HttpResponse> HttpHost::admit(const HttpRequestHead& head) const {
  const std::optional<std::string_view> host = head.single("Host");
  if (!host || !loopback_host_allowed(*host, port_)) return forbidden();
  if (!loopback_method_allowed(head.method, head.path())) return forbidden();
  if (head.method != "POST") {
    // Only an invoke has a body worth reading; anyone may fetch a file, so
    // a body announced with a fetch could otherwise hold the connection
    // for as long as it takes to trickle in.
    if (!loopback_request_without_body(head)) return plain_response(400, "a GET or HEAD request carries no body");
    return std::nullopt;
  }
  // An invoke is judged on its head alone: nobody gets to make the server
  // read a body without the token and the page's own origin.
  const std::optional<std::string_view> token = head.single(kTokenHeader);
  const std::optional<std::string_view> origin = head.single("Origin");
  if (!token || !token_matches(*token, options_.token) || !origin || !loopback_origin_allowed(*origin, *host)) {
    return forbidden();
  }
  return std::nullopt;
}

void HttpHost::handle(HttpRequest request, HttpReply reply) {
  if (request.head.method == "POST") {
    invoke(request, std::move(reply));
    return;
  }
  // Off the server thread: see answer_worker.h.
  files_->post([this, request = std::move(request), reply] {
    try {
      // A flood of fetches whose clients then leave would otherwise keep
      // this thread making megabyte answers for nobody long after.
      if (!reply.wanted()) return;
      reply.wait_for_room();
      if (!reply.wanted()) return;
      reply.send(serve_file(request));
    } catch (...) {
      reply.send(plain_response(500, "the file could not be read"));
    }
  });
}

HttpResponse HttpHost::serve_file(const HttpRequest& request) const {
  HttpResponse res;
  if (request.head.path() == kBridgeScriptPath) {
    res.fields.emplace_back("Content-Type", "text/javascript");
    // Only the name the page carries may be kept: any other (an older
    // page's, or none) is answered afresh every time.
    const bool current = request.head.target == bridge_src_;
    res.fields.emplace_back("Cache-Control", current ? "public, max-age=31536000, immutable" : "no-store");
    res.body = bridge_script_;
    return res;
  }
  AssetRequest ask;
  // The raw target: the asset lookup does its own percent-decoding.
  ask.target = request.head.target;
  ask.accepts_brotli = accepts_brotli(joined_fields(request.head, "Accept-Encoding"));
  ask.if_none_match = request.head.single("If-None-Match");
  ask.if_modified_since = request.head.single("If-Modified-Since");
  ask.page_addition = bridge_tag_;
  ask.share_decoded = true;
  AssetResponse asset = handle_asset_request(context_, ask);
  res.status = asset.status;
  if (!asset.content_type.empty()) res.fields.emplace_back("Content-Type", asset.content_type);
  for (auto& field : asset.headers) res.fields.push_back(std::move(field));
  const bool page = asset.status == 200 && !asset.brotli && ends_with_html(asset.served_key);
  res.body = page ? with_bridge_script(std::move(asset.body), bridge_tag_) : std::move(asset.body);
  res.shared_body = std::move(asset.shared_body);
  return res;
}

void HttpHost::invoke(const HttpRequest& request, HttpReply reply) {
  auto message = parse_page_message(request.body, PageMessageId::absent);
  if (!message) {
    reply.send(plain_response(400, "invoke body must be a JSON object with a command name"));
    return;
  }
  if (message->too_deep) {
    reply.send(plain_response(400, arguments_too_deep_text(message->command)));
    return;
  }
  Invocation inv;
  inv.command = std::move(message->command);
  inv.payload = std::move(message->args);
  // The answer is written whenever the command's task ends; nothing here
  // waits for it.
  inv.respond = [reply](const InvokeOutcome& outcome) {
    HttpResponse res;
    res.fields.emplace_back(std::string(kOutcomeHeader), outcome.ok ? "ok" : "error");
    res.fields.emplace_back("Cache-Control", "no-store");
    res.fields.emplace_back("Content-Type", outcome.ok ? "application/json" : "text/plain; charset=utf-8");
    res.body = outcome.text;
    reply.send(std::move(res));
  };
  handle_page_invoke(context_, commands_, options_.window_label, std::move(inv));
}

}  // namespace qb
