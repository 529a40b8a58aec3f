#pragma once
// One connection of the loopback server as its thread keeps it: the step
// its current request is in, what has been read of it, the answer being
// written, and the times its place in the table goes by.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/loopback_network.h"
#include "shell/http/http_request_reader.h"

namespace qb {

struct ReplyState;

namespace loopback {

using Clock = std::chrono::steady_clock;

// What is read from a socket in one go.
inline constexpr size_t kReadChunk = 64 * 1024;
// One write takes at most this much of an answer, and the answers written
// in one turn of the loop this much together (one small answer always
// goes): copying a few megabytes into sockets on a busy machine can take
// the thread a large part of a second, and the page's next answer, made
// meanwhile, waits for the turn to end.
inline constexpr size_t kWriteChunk = 256 * 1024;
inline constexpr size_t kWritePerTurn = 1024 * 1024;
// After a refusal the rest of what the client sends is read and dropped for
// a short while, so that closing does not reset the connection before the
// client has read the refusal: up to the body it announced (a client
// sending a large body reads the answer only once it has sent it all),
// within these bounds.
inline constexpr std::chrono::milliseconds kLingerTime{2000};
inline constexpr size_t kLingerBytes = size_t{4} << 20;
inline constexpr size_t kMaxLingerBytes = size_t{32} << 20;

enum class Phase {
  head,      // waiting for (the rest of) a request head
  body,      // reading an admitted request's body
  handling,  // the handler has the request; its answer is not here yet
  writing,   // sending an answer
  lingering  // answer sent, write side shut, dropping input before closing
};

struct Connection {
  SocketHandle socket = 0;
  uint64_t id = 0;
  Phase phase = Phase::head;
  std::string in;
  // Where the search for the end of the head goes on from.
  size_t head_scan = 0;
  // Some byte of the current request has arrived.
  bool request_started = false;
  // Some byte has ever arrived on this connection.
  bool spoke = false;
  // The client closed its sending side: what it sent is still answered.
  bool peer_closed = false;
  HttpRequestHead head;
  size_t body_length = 0;
  bool keep_alive = false;
  // The answer being written: its head (and a small body), then a large
  // body as the handler made it, not copied next to the head.
  std::string out;
  std::shared_ptr<const std::string> out_body;
  size_t out_done = 0;
  bool close_after_write = false;
  size_t lingered = 0;
  size_t linger_limit = kLingerBytes;
  Clock::time_point deadline;
  // When the connection entered its current step (waiting for a request,
  // the request, writing the answer): what eviction goes by.
  Clock::time_point since;
  // When the client last took some of its answer.
  Clock::time_point written_at;
  // When it was taken into the table, and the answers it has had since:
  // what its turn in a full table goes by.
  Clock::time_point joined;
  size_t answers = 0;
  // A request on it was the page's own: it keeps its place.
  bool keeps_place = false;
  // Its last answer gave its place up to a waiting connection.
  bool yielded = false;
  // The answer the handler owes, while it has the request.
  std::shared_ptr<ReplyState> reply;
};

inline size_t out_size(const Connection& c) { return c.out.size() + (c.out_body ? c.out_body->size() : 0); }

}  // namespace loopback
}  // namespace qb
