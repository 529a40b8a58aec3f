/*
 * Builds the answers the engine takes for a window's requests. answer_web_resource sends
 * app-origin addresses to handle_asset_request and gives anything else a plain-text 404. Both
 * answers then pass through web_resource_headers, which joins the header lines into one CR LF
 * text. refused_web_resource makes a bodyless answer with only nosniff and no-store headers.
 */
#include "shell/win32/web_resource_answer.h"

#include "shell/desktop_origin.h"

namespace qb {

namespace {

// A name or value holding CR or LF would break into a line of its own, so add drops that header
// entirely.
bool one_line(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// Only these three statuses get a phrase; any other status is sent with an empty reason.
const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
}

}  // namespace

std::string web_resource_headers(const AssetResponse& response) {
  std::string out;
  auto add = [&out](const std::string& name, const std::string& value) {
    if (!one_line(name) || !one_line(value)) return;
    // Lines are joined, not ended: "Content-Type: text/html" plus no-store gives "Content-Type:
    // text/html\r\nCache-Control: no-store".
    if (!out.empty()) out += "\r\n";
    out += name + ": " + value;
  };
  if (!response.content_type.empty()) add("Content-Type", response.content_type);
  for (const auto& [name, value] : response.headers) {
    if (name == "Content-Type") continue;  // sent once, above
    add(name, value);
  }
  // Pages and their files are the program's own: nothing is kept in the
  // engine's cache across versions of the program.
  add("Cache-Control", "no-store");
  return out;
}

WebResourceAnswer refused_web_resource(int status) {
  AssetResponse response;
  response.status = status;
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  WebResourceAnswer answer;
  answer.status = status;
  answer.reason = reason_phrase(status);
  answer.headers = web_resource_headers(response);
  return answer;
}

WebResourceAnswer answer_web_resource(const AppContext& context, const std::string& url) {
  AssetResponse response;
  const std::string target = app_request_target(url, kWebView2AppOrigin);
  // An empty target means the address is not of the app origin.
  if (target.empty()) {
    response.status = 404;
    response.content_type = "text/plain";
    response.headers = every_answer_fields();
    response.body = "Not found";
  } else {
    response = handle_asset_request(context, target);
  }
  WebResourceAnswer answer;
  answer.status = response.status;
  answer.reason = reason_phrase(response.status);
  answer.headers = web_resource_headers(response);
  answer.body = std::move(response.body);
  return answer;
}

}  // namespace qb
