#include "shell/webkit/invoke_channel.h"

#include "shell/desktop_origin.h"
#include "shell/page_bridge_script.h"
#include "shell/page_message_road.h"

namespace qb {

InvokeChannel::InvokeChannel(std::shared_ptr<WebWindow> window, const AppContext& context, CommandRoad commands,
                             std::shared_ptr<UiThread> ui, StartGate& gate, WindowTrace trace)
    : window_(std::move(window)), context_(context), commands_(std::move(commands)), ui_(std::move(ui)),
      gate_(gate), trace_(std::move(trace)) {}

InvokeChannel::~InvokeChannel() {
  if (handler_id_ && window_->alive()) g_signal_handler_disconnect(window_->content_manager(), handler_id_);
}

void InvokeChannel::install() {
  WebKitUserContentManager* content = window_->content_manager();
  if (!content) return;

  PageBridgeValues values;
  values.window_label = window_->label();
  values.transport = BridgeTransport::webkit_message_handler;
  const std::string script = page_bridge_script(values);
  // Top frame only, and only in documents of the own origin.
  const std::string own_pages = std::string(kAppOrigin) + "/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  const std::string signal = "script-message-received::" + std::string(kPageMessageHandler);
  handler_id_ = g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler(content, std::string(kPageMessageHandler).c_str());
}

void InvokeChannel::trace(const std::string& line) const {
  if (trace_) trace_(line);
}

void InvokeChannel::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  static_cast<InvokeChannel*>(self)->receive(message);
}

void InvokeChannel::receive(const std::string& text) {
  // WebKit does not say which frame posted. Every frame of the view is held
  // to the own origin by the navigation policy, and the main frame's
  // document is checked by the road, so a message from anywhere else is
  // dropped unanswered.
  PageMessageSender sender{window_->label(), window_->current_url(), window_->document_number()};
  std::weak_ptr<InvokeChannel> channel = weak_from_this();
  std::shared_ptr<UiThread> ui = ui_;
  // Called once, on the worker that ran the command: the answer goes back
  // to the UI thread before it touches the view.
  auto answer = [channel, ui](PageAnswer done) {
    ui->post([channel, done = std::move(done)] {
      if (auto alive = channel.lock()) alive->deliver(done);
    });
  };
  receive_page_message_after_start(gate_, context_, commands_, kWebKitAppOrigin, sender, text, std::move(answer),
                                   trace_);
}

void InvokeChannel::deliver(const PageAnswer& done) {
  // A closed window, or a page that has since been replaced, has no one
  // waiting for this answer; a new page may even use the same id.
  if (!window_->alive() || window_->document_number() != done.document_number) return;
  trace("command answered: " + window_->label() + " " + done.command + (done.outcome.ok ? " ok" : " error"));
  const std::string script = page_reply_script(done.id, done.outcome);
  webkit_web_view_evaluate_javascript(window_->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace qb
