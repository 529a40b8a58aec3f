#pragma once
// An answer as the loopback host's handlers make it, and its bytes on the
// wire.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qb {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 200;
  // Content-Length and Connection are the server's own.
  HttpFields fields;
  std::string body;
  // When set, the body instead, kept elsewhere and shared: a file of the
  // embedded front end, which copying into every answer cost the host
  // more than sending it.
  std::shared_ptr<const std::string> shared_body;
};

// The body's size, wherever it is kept.
size_t body_size(const HttpResponse& response);

// A short answer in plain UTF-8 text: refusals and failures.
HttpResponse plain_response(int status, const std::string& text);

// The answer's head, with `common` fields the answer does not set itself,
// and its body after it, unless `body_apart` is given and the body is
// larger than `apart_above`: then the body is handed there instead (moved,
// or shared as it was), to be written after the head without being copied
// beside it.
std::string response_text(HttpResponse response, bool head_only, bool keep_alive, const HttpFields& common,
                          std::shared_ptr<const std::string>* body_apart = nullptr, size_t apart_above = 0);

}  // namespace qb
