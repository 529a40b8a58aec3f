#pragma once
// The script every window host runs in each page before the page's own
// scripts: it publishes the window label and the machine's operating-system
// values, and the page-side `invoke(cmd, args)` that returns a Promise.
// Only the transport differs between hosts; replies travel as data and are
// parsed with JSON.parse on the page, never spliced in as code.
#include <cstdint>
#include <string>
#include <string_view>

#include "state/invocation.h"
#include "util/result.h"

namespace qb {

// The global the script defines; pages reach it as window.__QUILLBRIGHT__.
inline constexpr std::string_view kPageBridgeGlobal = "__QUILLBRIGHT__";
// WebKit script-message handler name (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kPageMessageHandler = "quillbright";
// Loopback mode: where invokes are POSTed and the header carrying the token.
inline constexpr std::string_view kInvokePath = "/invoke";
inline constexpr std::string_view kTokenHeader = "X-Quillbright-Token";
// Loopback mode: "ok" when the body is the JSON reply, "error" when it is the
// error text.
inline constexpr std::string_view kOutcomeHeader = "X-Quillbright-Outcome";

enum class BridgeTransport {
  // postMessage to the WebKit handler; the host answers with
  // page_reply_script().
  webkit_message_handler,
  // fetch POST to kInvokePath with the token taken from the page address.
  http_fetch,
  // window.chrome.webview.postMessage of the JSON message text, with the
  // document's token in "doc"; the host answers with a web message holding
  // page_reply_message().
  webview2_web_message,
};

// What the operating-system facility publishes to the page. Defaults are the
// values of a 64-bit Windows 11 machine.
struct OsPageValues {
  std::string eol = "\r\n";
  std::string os_type = "windows";
  std::string platform = "windows";
  std::string family = "windows";
  std::string version = "10.0.22631";
  std::string arch = "x86_64";
  std::string exe_extension = "exe";
};

struct PageBridgeValues {
  std::string window_label;
  OsPageValues os;
  BridgeTransport transport = BridgeTransport::webkit_message_handler;
  // When set ("http://quillbright.localhost"), a document of any other
  // origin gets no bridge at all.
  std::string app_origin;
};

// The full script text with the values filled in as JSON.
std::string page_bridge_script(const PageBridgeValues& values);

// One invoke as a page sends it, read the same way for every transport: a
// JSON text {"cmd": <text>, "args": <value>}, where absent or null args
// read as an empty object. The WebKit and WebView2 transports also number
// each invoke ("id", an unsigned integer) to match its answer; the loopback
// transport answers on the same request and sends no id. WebView2 pages add
// their document's token ("doc", at most kMaxDocumentTokenBytes letters and
// digits), which the answer carries back.
enum class PageMessageId { required, absent };
inline constexpr size_t kMaxDocumentTokenBytes = 64;
struct PageMessage {
  uint64_t id = 0;
  // Empty when the page sent none.
  std::string document;
  std::string command;
  json args = json::object();
  // Some part of the message nested deeper than kMaxJsonDepth and was left
  // out: the call is to be refused (arguments_too_deep_text), not run.
  bool too_deep = false;
};
Result<PageMessage> parse_page_message(std::string_view text, PageMessageId id_rule = PageMessageId::required);

// The script a WebKit host evaluates in the page to settle invoke `id`.
std::string page_reply_script(uint64_t id, const InvokeOutcome& outcome);

// The web message text a WebView2 host posts to settle invoke `id` of the
// document with token `document`: {"doc", "id", "ok", "text"}, read by the
// page with JSON.parse.
std::string page_reply_message(uint64_t id, const std::string& document, const InvokeOutcome& outcome);

}  // namespace qb
