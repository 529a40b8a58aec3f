#include "shell/http/loopback_loop.h"

#include <algorithm>

namespace qb {

namespace loopback {

// What one connection may have read in one turn of the loop, so that a fast
// sender cannot keep the loop from the others.
constexpr size_t kReadPerTurn = 16 * kReadChunk;

// The Content-Length a refused head announced, if it reads as a number at
// all (0 otherwise): only a bound on what is read and dropped.
size_t announced_length(const HttpRequestHead& head) {
  const std::optional<std::string_view> value = head.single("Content-Length");
  if (!value || value->empty() || value->size() > 18) return 0;
  size_t length = 0;
  for (const char ch : *value) {
    if (ch < '0' || ch > '9') return 0;
    length = length * 10 + static_cast<size_t>(ch - '0');
  }
  return length;
}

}  // namespace loopback

using loopback::Phase;

void LoopbackServer::Loop::read_some(Connection& c) {
  char buffer[loopback::kReadChunk];
  for (size_t taken = 0; taken < loopback::kReadPerTurn;) {
    size_t room = loopback::kReadChunk;
    if (c.phase == Phase::head) {
      // One byte past the limit is enough to tell the head is too large.
      const size_t cap = options.limits.max_head_bytes + 1;
      room = c.in.size() < cap ? std::min(room, cap - c.in.size()) : 0;
    } else if (c.phase == Phase::body) {
      room = c.in.size() < c.body_length ? std::min(room, c.body_length - c.in.size()) : 0;
    }
    if (room == 0) break;
    const IoResult got = network->read(c.socket, buffer, room);
    if (got.status == IoStatus::would_block) break;
    if (got.status == IoStatus::closed) {
      if (c.phase == Phase::lingering) {
        close(c);
        return;
      }
      c.peer_closed = true;
      break;
    }
    taken += got.bytes;
    if (c.phase == Phase::lingering) {
      c.lingered += got.bytes;
      if (c.lingered > c.linger_limit) {
        close(c);
        return;
      }
      continue;
    }
    c.in.append(buffer, got.bytes);
  }
  const uint64_t id = c.id;
  if (c.phase == Phase::head) {
    read_head(c);
  } else if (c.phase == Phase::body) {
    read_body(c);
  }
  close_if_cut_short(id);
}

// A request cut short by the client's close will never be complete.
void LoopbackServer::Loop::close_if_cut_short(uint64_t id) {
  auto it = connections.find(id);
  if (it != connections.end() && it->second.peer_closed &&
      (it->second.phase == Phase::head || it->second.phase == Phase::body)) {
    close(it->second);
  }
}

void LoopbackServer::Loop::read_head(Connection& c) {
  if (c.in.empty()) return;
  if (!c.request_started) {
    c.request_started = true;
    c.spoke = true;
    const Clock::time_point now = Clock::now();
    c.since = now;
    c.deadline = std::min(c.deadline, now + options.head_time_limit);
  }
  // The head is read only once its blank line is here (or it is too
  // large), so a client sending a byte at a time costs no rereading.
  const size_t from = c.head_scan > 3 ? c.head_scan - 3 : 0;
  const bool ended = c.in.find("\n\n", from) != std::string::npos || c.in.find("\n\r\n", from) != std::string::npos;
  c.head_scan = c.in.size();
  if (!ended && c.in.size() <= options.limits.max_head_bytes) return;

  HeadReading reading = read_request_head(c.in, options.limits);
  if (reading.state == HeadReading::State::incomplete) return;
  if (reading.state == HeadReading::State::refused) {
    refuse(c, reading.refusal.status, reading.refusal.text);
    return;
  }
  c.in.erase(0, reading.head_bytes);
  c.head = std::move(reading.head);
  c.keep_alive = request_keeps_alive(c.head);

  std::optional<HttpResponse> refusal;
  try {
    if (handlers.admit) refusal = handlers.admit(c.head);
  } catch (...) {
    refusal = plain_response(500, "the request could not be admitted");
  }
  // What the client goes on sending after a refusal is its body: it is
  // read and dropped, so that the client gets to read the refusal.
  c.linger_limit = std::clamp(loopback::announced_length(c.head), loopback::kLingerBytes, loopback::kMaxLingerBytes);
  if (refusal) {
    start_write(c, std::move(*refusal), /*close=*/true);
    return;
  }
  try {
    if (handlers.keeps_place && handlers.keeps_place(c.head)) c.keeps_place = true;
  } catch (...) {
  }
  const BodyFraming framing = request_body_framing(c.head, options.limits);
  if (framing.refusal) {
    refuse(c, framing.refusal->status, framing.refusal->text);
    return;
  }
  c.body_length = framing.length;
  c.phase = Phase::body;
  c.deadline = Clock::now() + options.body_time_limit;
  if (c.body_length > c.in.size() && request_expects_continue(c.head)) {
    // Best effort: a client that misses it sends its body after a pause.
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    network->write(c.socket, kContinue, sizeof kContinue - 1);
  }
  read_body(c);
}

void LoopbackServer::Loop::read_body(Connection& c) {
  if (c.in.size() < c.body_length) return;
  HttpRequest request;
  request.head = c.head;
  request.body = c.in.substr(0, c.body_length);
  c.in.erase(0, c.body_length);
  // A large body's buffer is not kept for the requests that follow.
  if (c.in.capacity() > 2 * loopback::kReadChunk) c.in.shrink_to_fit();
  c.phase = Phase::handling;

  HttpReply reply;
  reply.mailbox_ = mailbox;
  reply.connection_ = c.id;
  reply.state_ = std::make_shared<ReplyState>();
  c.reply = reply.state_;
  try {
    if (handlers.handle) handlers.handle(std::move(request), reply);
  } catch (...) {
    reply.send(plain_response(500, "the request failed"));
  }
  // An answer given at once goes out without another trip round the loop.
  take_replies();
}

}  // namespace qb
