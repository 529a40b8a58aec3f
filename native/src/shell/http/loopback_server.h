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
#include "shell/http/http_request_reader.h"
#include "util/result.h"

namespace qb {

// Bursts of connections from a page reloading many chunks at once wait in
// the listen queue; the system's default of a handful resets some of them.
// Room for some thousands: beyond the queue a new connection's first packet
// is dropped and the client tries again only after a second, then three,
// then seven, however soon the table turns over (the system may allow
// fewer; Linux's default cap is 4096).
inline constexpr int kLoopbackListenBacklog = 4096;

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpRequestHead head;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  // Content-Length and Connection are the server's own.
  HttpFields fields;
  std::string body;
};

struct ReplyMailbox;
struct ReplyState;

// The way back to the client of one request. Copies share one answer: the
// first send() is written, later ones are ignored, as is an answer to a
// client that has gone. Safe from any thread.
class HttpReply {
 public:
  void send(HttpResponse response) const;
  // Blocks while answers made elsewhere and not yet taken by the server
  // thread hold more than a few megabytes; returns at once when the server
  // has stopped. For a producer that makes answers
  // faster than clients take them (the file worker), so that their bodies
  // wait within the bound instead of piling up before it applies.
  void wait_for_room() const;
  // False once the client has gone (or the server stopped): an answer that
  // costs something to make need not be made. Safe from any thread.
  bool wanted() const;

 private:
  friend class LoopbackServer;
  std::shared_ptr<ReplyMailbox> mailbox_;
  uint64_t connection_ = 0;
  std::shared_ptr<ReplyState> state_;
};

struct LoopbackServerOptions {
  int port = 0;  // 0 picks a free port
  int backlog = kLoopbackListenBacklog;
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
  // one waits, a connection that has never sent a byte makes room once it
  // has been silent `silent_grace`; failing that, the connection longest in
  // its current step (waiting for its next request, reading one, or
  // writing an answer) makes room, once it has been there `eviction_grace`:
  // a partly read request is refused with 503 first, an answer still being
  // written is dropped. A request whose bytes are all here is never chosen:
  // it is read and answered. Nor is one the handler has.
  size_t max_connections = 256;
  // Time a connection that has spoken has in each step before it can make
  // room for another: one that has begun a request gets to finish sending
  // it, one just answered gets to send its next.
  std::chrono::milliseconds eviction_grace{std::chrono::seconds(1)};
  // Time a connection that has sent nothing has. Short: behind a flood of
  // connections that never speak, a client opening a connection per request
  // (a page reloading) waits for the whole queue ahead of it to be turned
  // over, a grace at a time. Not nothing: a client that connects several
  // times before it sends on any of them still gets to send, and a busy
  // client that opens hundreds at once, all taken from the long listen
  // queue together, takes a good part of a second to send on the last.
  std::chrono::milliseconds silent_grace{1000};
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
  // long it holds it. None: no connection keeps its place.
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

 private:
  struct Loop;
  LoopbackServerOptions options_;
  LoopbackHandlers handlers_;
  std::unique_ptr<Loop> loop_;
};

}  // namespace qb
