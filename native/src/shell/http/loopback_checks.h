#pragma once
// The admission rules of the loopback mode, apart from the server so they
// can be read and tested on their own.
#include <string>
#include <string_view>

#include "shell/http/http_request_reader.h"

namespace qb {

// Host must name this server exactly: 127.0.0.1:PORT or localhost:PORT.
// Anything else (another name pointed at 127.0.0.1, a missing port) is how a
// rebound DNS name would arrive.
bool loopback_host_allowed(std::string_view host, int port);

// Only the page's own origin may invoke: "http://" followed by the Host it
// was served under.
bool loopback_origin_allowed(std::string_view origin, std::string_view host);

// Compares in time independent of where the texts differ.
bool token_matches(std::string_view given, std::string_view expected);

// Whether the head announces no body at all: no transfer coding, and no
// Content-Length other than 0.
bool loopback_request_without_body(const HttpRequestHead& head);

// GET and HEAD for the assets, POST for the invoke path; nothing else.
bool loopback_method_allowed(std::string_view method, std::string_view path);

}  // namespace qb
