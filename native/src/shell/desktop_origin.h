#pragma once
// The desktop windows load the front end from the application's own origin,
// which the host answers itself: a custom scheme on WebKitGTK, a reserved
// host name over plain HTTP on WebView2 (whose requests to it never leave
// the program). Only that origin may run in a window and reach the commands.
#include <string>
#include <string_view>

namespace qb {

struct AppOrigin {
  std::string_view scheme;  // lower-case
  std::string_view host;    // lower-case, no port
  // scheme "://" host, as the engine spells a document's origin.
  std::string_view text;
};

inline constexpr AppOrigin kWebKitAppOrigin{"quillbright", "localhost", "quillbright://localhost"};
// ".localhost" names resolve to the machine itself in the engine, so even a
// request the host failed to answer could not reach another computer.
inline constexpr AppOrigin kWebView2AppOrigin{"http", "quillbright.localhost", "http://quillbright.localhost"};

inline constexpr std::string_view kAppScheme = kWebKitAppOrigin.scheme;
inline constexpr std::string_view kAppHost = kWebKitAppOrigin.host;
inline constexpr std::string_view kAppOrigin = kWebKitAppOrigin.text;

// The address of a page path ("/", "/splash") within the own origin.
std::string app_page_url(std::string_view page_path, const AppOrigin& origin = kWebKitAppOrigin);

// True when `url` belongs to the own origin: exactly that scheme and host,
// no port or user part, followed by nothing or a path, query or fragment.
bool is_app_origin_url(std::string_view url, const AppOrigin& origin = kWebKitAppOrigin);

// Whether a frame of a window may navigate to `url`: the own origin, blob
// addresses the own origin made, and the empty documents that inherit their
// creator's origin. Everything else (other hosts, data: and file: addresses,
// other schemes) is refused.
bool is_navigation_allowed(std::string_view url, const AppOrigin& origin = kWebKitAppOrigin);

// The request target of an own-origin address ("/assets/x.js?v=1"); empty
// when `url` is not of the own origin.
std::string app_request_target(std::string_view url, const AppOrigin& origin = kWebKitAppOrigin);

}  // namespace qb
