#include "shell/desktop_origin.h"
#include "util/text.h"

#include <algorithm>
#include <cctype>

namespace qb {

namespace {

struct SplitUrl {
  std::string scheme;     // lower-case
  std::string authority;  // lower-case; user, host and port as written
  std::string_view rest;  // path, query and fragment
};

// Hierarchical addresses only ("scheme://authority..."); others give an
// empty scheme.
SplitUrl split_url(std::string_view url) {
  SplitUrl out;
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return out;
  const std::string_view scheme = url.substr(0, sep);
  const bool scheme_ok = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!scheme_ok) return out;
  const std::string_view after = url.substr(sep + 3);
  const size_t end = after.find_first_of("/?#");
  out.scheme = ascii_lower(scheme);
  out.authority = ascii_lower(after.substr(0, end));
  out.rest = end == std::string_view::npos ? std::string_view() : after.substr(end);
  return out;
}

}  // namespace

std::string app_page_url(std::string_view page_path, const AppOrigin& origin) {
  std::string url(origin.text);
  if (page_path.empty() || page_path.front() != '/') url += '/';
  url += page_path;
  return url;
}

bool is_app_origin_url(std::string_view url, const AppOrigin& origin) {
  const SplitUrl split = split_url(url);
  return split.scheme == origin.scheme && split.authority == origin.host;
}

bool is_navigation_allowed(std::string_view url, const AppOrigin& origin) {
  if (is_app_origin_url(url, origin)) return true;
  if (url == "about:blank" || url == "about:srcdoc") return true;
  constexpr std::string_view kBlob = "blob:";
  if (url.size() > kBlob.size() && ascii_lower(url.substr(0, kBlob.size())) == kBlob) {
    return is_app_origin_url(url.substr(kBlob.size()), origin);
  }
  return false;
}

std::string app_request_target(std::string_view url, const AppOrigin& origin) {
  const SplitUrl split = split_url(url);
  if (split.scheme != origin.scheme || split.authority != origin.host) return {};
  if (split.rest.empty()) return "/";
  if (split.rest.front() != '/') return "/" + std::string(split.rest);
  return std::string(split.rest);
}

}  // namespace qb
