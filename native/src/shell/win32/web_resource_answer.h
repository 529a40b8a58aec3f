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

// The answer to a request of a window: own-origin addresses from the asset
// table, anything else (another host, another port, another scheme) with
// 404.
WebResourceAnswer answer_web_resource(const AppContext& context, const std::string& url);

// An answer with `status` (404, 500) and no body, for a request that cannot
// be read or a response the engine could not make with its body.
WebResourceAnswer refused_web_resource(int status);

// The headers of `response` as the engine takes them. A header value with a
// line break is left out: it could not be sent as one line.
std::string web_resource_headers(const AssetResponse& response);

}  // namespace qb
