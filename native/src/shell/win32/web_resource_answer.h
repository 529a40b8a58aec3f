#pragma once
// An answer of the asset road as the engine takes it: a status, its reason
// phrase and the headers as one text of "Name: value" lines joined by CR LF.
#include <string>

#include "shell/app_context.h"
#include "shell/asset_request.h"

namespace qb {

struct WebResourceAnswer {
  int status = 200;
  std::string reason;
  std::string headers;
  std::string body;
};

// Every request a window makes is answered here, so none falls through to
// the network: own-origin addresses from the asset table, anything else
// (another host, another port, another scheme) with 404.
WebResourceAnswer answer_web_resource(const AppContext& context, const std::string& url);

// The headers of `response` as the engine takes them. A header value with a
// line break is left out: it could not be sent as one line.
std::string web_resource_headers(const AssetResponse& response);

}  // namespace qb
