#pragma once
// The loopback host's HTTP/1.1 server: one thread drives every connection
// without blocking, so idle or slow clients hold no thread, and an answer is
// written whenever it is ready, from whichever thread produced it; the
// server never waits for one.
//
// Each request goes through two steps. Once its head has arrived the
// `admit` handler sees it, before a byte of the body is read: a refusal is
// answered at once and the connection closed. Then the body, held to the
// size limit as it arrives, and the `handle` handler, which answers now or
// later through its HttpReply. Reading a head and reading a body each have
// a time limit, as has a kept-alive connection waiting for its next request
// and a client that does not take its answer. The number of connections and
// the memory held for answers not yet sent are bounded, so that no other
// local process can starve the page or grow the server.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/loopback_network.h"
#include "shell/http/http_reply.h"
#include "shell/http/http_request_reader.h"
#include "shell/http/http_response.h"
#include "util/result.h"

namespace qb {

// Bursts of connections from a page reloading many chunks at once wait in
// the listen queue; the system's default of a handful resets some of them.
// Room for some thousands: beyond the queue a new connection's first packet
// is dropped and the client tries again only after a second, then three,
// then seven, however soon the table turns over (the system may allow
// fewer; Linux's default cap is 4096).
inline constexpr int kLoopbackListenBacklog = 4096;

struct HttpRequest {
  HttpRequestHead head;
  std::string body;
};

struct LoopbackServerOptions {
  int port = 0;  // 0 picks a free port
  int backlog = kLoopbackListenBacklog;
  // A connection that has sent nothing stays with the system, not in the
  // table, for about this long (where the system can hold it back, see
  // listen_on_loopback): a local flood of connections that never speak
  // then neither fills the table nor stands in the listen queue ahead of
  // a client that has sent its request. Once handed over it is one that
  // has sent nothing, as below. Zero: every connection is taken at once.
  std::chrono::seconds silent_hold{10};
  HttpLimits limits;
  // From a connection's start, or the first byte of a later request on it,
  // to the end of the request's head.
  std::chrono::milliseconds head_time_limit{std::chrono::seconds(10)};
  // From the end of the head to the end of the body.
  std::chrono::milliseconds body_time_limit{std::chrono::seconds(10)};
  // A kept-alive connection waiting for its next request.
  std::chrono::milliseconds idle_time_limit{std::chrono::seconds(60)};
  // A client that does not take its answer.
  std::chrono::milliseconds write_time_limit{std::chrono::seconds(30)};
  // Beyond this many connections, new ones wait in the listen queue. While
  // one waits, a connection in the table makes room for it (see
  // loopback_room.h): first one whose answer is out, then one that has sent
  // nothing, then one partway through the head of its first request, then
  // any other, each once its grace is over; the longest waiting of a kind
  // goes first. A partly read request is refused with 503, an answer still
  // being written is dropped. A request whose bytes are all here is never
  // chosen: it is read and answered. Nor is one the handler has. The
  // page's own connection (see LoopbackHandlers::keeps_place) goes only
  // when nothing else could, now or once answered, however long it pauses
  // between calls.
  size_t max_connections = 256;
  // Time a connection that has had a request read has in each step before
  // it can make room for another: one that has begun its body gets to
  // finish sending it, one just answered gets to send its next request.
  std::chrono::milliseconds eviction_grace{std::chrono::seconds(1)};
  // Time a connection has, from when it was taken in, to send the head of
  // its first request: whether it has sent nothing or part of it, it is
  // only a promise so far. Short: behind a flood of such connections, a
  // client opening a connection per request (a page reloading, a second
  // tab) waits for the whole queue ahead of it to be turned over, a grace
  // at a time. Not nothing: a client that connects several times before it
  // sends on any of them still gets to send. Counted from the taking in, so
  // time spent waiting in the listen queue is not held against it, and a
  // head begun late buys no more time.
  std::chrono::milliseconds first_request_grace{250};
  // While connections wait beyond a full table, one that has had this many
  // answers, or has held its place this long, gives it up: its next answer
  // closes it, and a waiting connection takes the place. Clients that ask
  // without pause on kept-alive connections would otherwise keep the table
  // to themselves for good. The page's own connection (see
  // LoopbackHandlers::keeps_place) is exempt.
  size_t answers_per_turn = 8;
  std::chrono::milliseconds time_per_turn{250};
  // All answers not yet taken by their clients together. Beyond it, the
  // answer whose client has taken nothing for longest is dropped with its
  // connection.
  size_t max_unsent_bytes = size_t{32} << 20;
  // Sent with every answer, the server's own refusals included.
  HttpFields common_fields;
};

struct LoopbackHandlers {
  // Sees each request head before its body is read. An answer refuses the
  // request (the connection then closes); none lets the request go on.
  std::function<std::optional<HttpResponse>(const HttpRequestHead&)> admit;
  // Sees each admitted request's head: true for a request from the page
  // itself, whose connection then keeps its place in a full table however
  // long it holds it, while any other connection could make room. None: no
  // connection keeps its place.
  std::function<bool(const HttpRequestHead&)> keeps_place;
  // Sees each admitted request with its whole body, on the server thread:
  // must not block. Answers through `reply`, at once or later.
  std::function<void(HttpRequest request, HttpReply reply)> handle;
};

class LoopbackServer {
 public:
  LoopbackServer(LoopbackServerOptions options, LoopbackHandlers handlers);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Listens on 127.0.0.1 and serves on a thread of its own; answers the port.
  Result<int> start();
  // Stops serving, closes every connection and waits for the thread. Answers
  // still to come are dropped. Safe to call twice.
  void stop();
  // Stops taking connections and requests, writes out the answers already
  // made (those whose clients still read them) until none is left or
  // `until` comes, then stops as stop() does: for the program's end, so
  // that the answer to a change the end waited for reaches its page.
  void stop_after_answers(std::chrono::steady_clock::time_point until);

 private:
  struct Loop;
  LoopbackServerOptions options_;
  LoopbackHandlers handlers_;
  std::unique_ptr<Loop> loop_;
};

}  // namespace qb
