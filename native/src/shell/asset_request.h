#pragma once
// Answering a page's request for a file of the embedded front end. Every
// request is answered: a path with no asset of its own gets the page shell,
// which is how every route of the front end loads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/app_context.h"

namespace qb {

// What a host knows of the request besides its target.
struct AssetRequest {
  // The request target as received (query and fragment allowed).
  std::string_view target;
  // The client takes brotli-encoded bytes (see accepts_brotli): the stored
  // bytes then go out as they are.
  bool accepts_brotli = false;
  // The validators the client sent, as sent.
  std::optional<std::string_view> if_none_match;
  std::optional<std::string_view> if_modified_since;
  // Text the host adds to every HTML page it sends (the loopback host's
  // bridge script): part of what the page's validators stand for, and a
  // reason to send the page decoded.
  std::string_view page_addition;
  // The decoded bytes of a file are answered as `shared_body`, not copied
  // into `body` (a page with the host's addition is still copied).
  bool share_decoded = false;
};

struct AssetResponse {
  // 200, 304 (the client's copy is current: no body) or 404.
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When the request asked for it, the decoded bytes instead of `body`.
  std::shared_ptr<const std::string> shared_body;
  // `body` holds the stored brotli bytes (sent with Content-Encoding: br).
  bool brotli = false;
  // The asset key that was served ("/index.html" for a route); empty for 404.
  std::string served_key;
};

// Fields every answer to a page carries, whichever host sends it: the type
// sent is the one meant, never sniffed as another; and no address of ours
// goes out in a Referer (the loopback mode's first address holds the run's
// token).
const std::vector<std::pair<std::string, std::string>>& every_answer_fields();

AssetResponse handle_asset_request(const AppContext& context, const AssetRequest& request);
// A request with nothing but its target, as a window host's engine asks.
AssetResponse handle_asset_request(const AppContext& context, std::string_view target);

// Whether Accept-Encoding values (several fields joined with ",") let the
// answer be brotli-encoded: "br" or "*" with a weight above zero, and "br"
// not refused by name.
bool accepts_brotli(std::string_view accept_encoding);

// Whether an If-None-Match value names `tag` (a quoted entity tag), or is
// "*". Weak and strong tags compare alike, as this header asks.
bool entity_tag_matches(std::string_view if_none_match, std::string_view tag);

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") and back; nullopt for
// any other text.
std::string http_date(std::int64_t unix_seconds);
std::optional<std::int64_t> parse_http_date(std::string_view text);

// The security policy header of an HTML answer: the configured policy with
// 'self', the script hashes and the page's own hashes added to script-src.
std::string html_security_policy(const std::string& csp, const std::vector<std::string>& script_hashes,
                                 const std::vector<std::string>& page_hashes);

// Content type named by the extension of `path`; "text/html" when it has
// none or names no known type.
std::string content_type_for_path(std::string_view path);

}  // namespace qb
