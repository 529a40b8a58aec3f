// The loopback server's request reader, fed everything a local process
// could send: a head, its framing, and what is left after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/http/http_request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qb::HttpLimits limits;
  limits.max_head_bytes = 2048;
  limits.max_header_fields = 16;
  limits.max_body_bytes = 4096;
  const qb::HeadReading reading = qb::read_request_head(text, limits);
  if (reading.state != qb::HeadReading::State::complete) return 0;
  if (reading.head_bytes > text.size()) __builtin_trap();
  const qb::HttpRequestHead& head = reading.head;
  (void)head.path();
  (void)head.single("Host");
  (void)qb::request_keeps_alive(head);
  (void)qb::request_expects_continue(head);
  const qb::BodyFraming framing = qb::request_body_framing(head, limits);
  if (!framing.refusal && framing.length > limits.max_body_bytes) __builtin_trap();
  // What follows the head may be the next request on the connection.
  (void)qb::read_request_head(text.substr(reading.head_bytes), limits);
  return 0;
}
