#include "shell/http/loopback_checks.h"

#include "shell/page_bridge_script.h"
#include "util/text.h"

namespace qb {

bool loopback_host_allowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool loopback_origin_allowed(std::string_view origin, std::string_view host) {
  return origin.size() == host.size() + 7 && origin.substr(0, 7) == "http://" && origin.substr(7) == host;
}

bool token_matches(std::string_view given, std::string_view expected) {
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return diff == 0;
}

bool loopback_request_without_body(const HttpRequestHead& head) {
  if (head.count("Transfer-Encoding") != 0) return false;
  for (const auto& [name, value] : head.fields) {
    if (name.size() != 14 || !iequals_ascii(name, "Content-Length")) continue;
    if (value.find_first_not_of('0') != std::string::npos) return false;
  }
  return true;
}

bool loopback_method_allowed(std::string_view method, std::string_view path) {
  if (method == "GET" || method == "HEAD") return true;
  return method == "POST" && path == kInvokePath;
}

}  // namespace qb
