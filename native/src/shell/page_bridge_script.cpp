/*
 * Builds the script text that hosts run in pages, and reads and answers what pages send.
 * page_bridge_script swaps a marker in the shared script text for a JSON object of the window's
 * values and the transport's names. parse_page_message checks an invoke's id, document token,
 * command and arguments. page_reply_script and page_reply_message then format the outcome for the
 * WebKit and WebView2 transports.
 */
#include "shell/page_bridge_script.h"

#include "shell/page_bridge_script_text.h"
#include "util/json_reader.h"

namespace qb {

namespace {

constexpr std::string_view kValuesMarker = "/*QB_VALUES*/";

// JSON with every non-ASCII character escaped, and "<" too, so the text is
// inert wherever a host places it (a user script or a served file).
std::string script_safe_json(const json& value) {
  // ensure_ascii escapes every non-ASCII character, and invalid UTF-8 is replaced rather than
  // thrown on.
  std::string text = value.dump(-1, ' ', /*ensure_ascii=*/true, json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

const char* transport_name(BridgeTransport transport) {
  switch (transport) {
    case BridgeTransport::http_fetch:
      return "http";
    case BridgeTransport::webview2_web_message:
      return "webview2";
    case BridgeTransport::webkit_message_handler:
    // Any value not listed above is named as WebKit too.
    default:
      return "webkit";
  }
}

bool is_token_text(const std::string& text) {
  // One to kMaxDocumentTokenBytes ASCII letters or digits; read as unsigned char, any byte above
  // 127 falls outside every range and fails.
  if (text.empty() || text.size() > kMaxDocumentTokenBytes) return false;
  for (unsigned char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!digit && !letter) return false;
  }
  return true;
}

}  // namespace

std::string page_bridge_script(const PageBridgeValues& values) {
  json os = {
      {"eol", values.os.eol},         {"type", values.os.os_type}, {"platform", values.os.platform},
      {"family", values.os.family},   {"version", values.os.version}, {"arch", values.os.arch},
      {"exeExtension", values.os.exe_extension},
  };
  json filled = {
      {"windowLabel", values.window_label},
      {"os", os},
      {"transport", transport_name(values.transport)},
      {"messageHandler", std::string(kPageMessageHandler)},
      {"invokePath", std::string(kInvokePath)},
      {"tokenHeader", std::string(kTokenHeader)},
      {"outcomeHeader", std::string(kOutcomeHeader)},
  };
  if (!values.app_origin.empty()) filled["appOrigin"] = values.app_origin;
  std::string script = kPageBridgeScriptText;
  // Only the first marker in the text is replaced, by the values object, which is safe to splice
  // into script.
  script.replace(script.find(kValuesMarker), kValuesMarker.size(), script_safe_json(filled));
  return script;
}

Result<PageMessage> parse_page_message(std::string_view text, PageMessageId id_rule) {
  JsonReading reading = read_json(text);
  json& parsed = reading.value;
  if (parsed.is_discarded() || !parsed.is_object()) return make_error("invoke message is not a JSON object");
  PageMessage message;
  if (id_rule == PageMessageId::required) {
    const auto id = parsed.find("id");
    // Page ids count up from 1; anything else cannot be answered.
    if (id == parsed.end() || !id->is_number_unsigned()) return make_error("invoke message has no valid id");
    message.id = id->get<uint64_t>();
  }
  if (const auto doc = parsed.find("doc"); doc != parsed.end()) {
    if (!doc->is_string() || !is_token_text(doc->get<std::string>())) {
      return make_error("invoke message has an invalid document token");
    }
    message.document = doc->get<std::string>();
  }
  const auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return make_error("invoke message has no command name");
  message.command = cmd->get<std::string>();
  const auto args = parsed.find("args");
  // Moved, not copied: a copy walks the arguments recursively.
  if (args != parsed.end() && !args->is_null()) message.args = std::move(*args);
  message.too_deep = reading.too_deep;
  return message;
}

std::string page_reply_script(uint64_t id, const InvokeOutcome& outcome) {
  // The id is written in decimal and the text as a script-safe JSON string. For id 7 and a
  // success, the call reads window.__QUILLBRIGHT__.reply(7, true, "...");
  return "window." + std::string(kPageBridgeGlobal) + ".reply(" + std::to_string(id) + ", " +
         (outcome.ok ? "true" : "false") + ", " + script_safe_json(json(outcome.text)) + ");";
}

}  // namespace qb

namespace qb {

std::string page_reply_message(uint64_t id, const std::string& document, const InvokeOutcome& outcome) {
  json reply = {{"doc", document}, {"id", id}, {"ok", outcome.ok}, {"text", outcome.text}};
  // Non-ASCII is kept as it is here, because the page reads this message as data with JSON.parse
  // and never runs it as script.
  return reply.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

}  // namespace qb
