#pragma once
// Reading an HTTP/1.x request as it arrives on the loopback host: the head
// (request line and header fields) first, then, once the head is admitted,
// a body of the length it announced. Pure text work, apart from any socket,
// so every byte a hostile local process could send is tested and fuzzed.
//
// Only what a browser sends is accepted: a body has a Content-Length, never
// a transfer coding (the page never sends chunked bodies, and refusing them
// keeps every body's size known before a byte of it is read).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

struct HttpLimits {
  // Request line and header fields together, line ends included.
  size_t max_head_bytes = 16 * 1024;
  size_t max_header_fields = 100;
  // The largest body a page sends is one stored profile at the profile
  // rules' limits: a 256-character name (4 bytes a character at most, as
  // control characters are refused), a 2,000-character description (6 bytes
  // a character at most, a control character written as a \u escape) and
  // 100 tweak ids of 100 characters (4 bytes each at most): about 53 KB as
  // JSON. A profile import, however long its text, sends one such body per
  // profile, so every text the import accepts (up to the 500 profiles the
  // rules allow, about 27 MB) goes through within this bound.
  size_t max_body_bytes = size_t{1} << 20;
};

struct HttpRequestHead {
  std::string method;
  // As sent: path and query, no decoding.
  std::string target;
  // 0 for HTTP/1.0, 1 for HTTP/1.1.
  int minor_version = 1;
  // Names and values as sent, values without the white space around them.
  std::vector<std::pair<std::string, std::string>> fields;

  // How many fields carry `name` (ASCII case ignored).
  size_t count(std::string_view name) const;
  // The value of the field `name` when it appears exactly once.
  std::optional<std::string_view> single(std::string_view name) const;
  // The path part of the target (before "?").
  std::string_view path() const;
};

// A request that cannot be served: the status to answer it with, after
// which the connection is closed.
struct HttpRefusal {
  int status = 400;
  std::string text;
};

struct HeadReading {
  enum class State { incomplete, complete, refused };
  State state = State::incomplete;
  // complete: the bytes the head took, its blank line included.
  size_t head_bytes = 0;
  HttpRequestHead head;
  HttpRefusal refusal;
};

// Reads the head at the start of `received`. Incomplete while no blank line
// has arrived and the bytes so far still fit the limits.
HeadReading read_request_head(std::string_view received, const HttpLimits& limits);

// The body length the head announces: 0 without Content-Length; a refusal
// for a transfer coding (411), a Content-Length that is not one plain
// decimal number (400) or one beyond the limit (413).
struct BodyFraming {
  size_t length = 0;
  std::optional<HttpRefusal> refusal;
};
BodyFraming request_body_framing(const HttpRequestHead& head, const HttpLimits& limits);

// Whether the connection stays open after the answer: HTTP/1.1 unless the
// client asked to close, HTTP/1.0 never.
bool request_keeps_alive(const HttpRequestHead& head);

// Whether the client waits for "100 Continue" before it sends its body.
bool request_expects_continue(const HttpRequestHead& head);

// The reason phrase of the statuses this host answers with.
std::string_view http_reason_phrase(int status);

}  // namespace qb
