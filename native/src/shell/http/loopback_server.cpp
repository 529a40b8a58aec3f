#include "shell/http/loopback_server.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace qb {

// Answers travel from the threads that produce them to the server thread
// through here. `network` is cleared, under the lock, before the server's
// network goes away, so a late answer finds nobody to wake.
struct ReplyMailbox {
  struct Pending {
    uint64_t connection = 0;
    HttpResponse response;
  };
  std::mutex mutex;
  LoopbackNetwork* network = nullptr;
  std::vector<Pending> pending;
};

void HttpReply::send(HttpResponse response) const {
  if (!mailbox_) return;
  std::lock_guard lock(mailbox_->mutex);
  if (*sent_ || !mailbox_->network) return;
  *sent_ = true;
  mailbox_->pending.push_back({connection_, std::move(response)});
  mailbox_->network->wake();
}

namespace {

using Clock = std::chrono::steady_clock;

// What is read from a socket in one go.
constexpr size_t kReadChunk = 64 * 1024;
// After a refusal the rest of what the client sends is read and dropped for
// a short while, so that closing does not reset the connection before the
// client has read the refusal.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr size_t kLingerBytes = size_t{4} << 20;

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
  // The client closed its sending side: what it sent is still answered.
  bool peer_closed = false;
  HttpRequestHead head;
  size_t body_length = 0;
  bool keep_alive = false;
  std::string out;
  size_t out_done = 0;
  bool close_after_write = false;
  size_t lingered = 0;
  Clock::time_point deadline;
  // When the connection began to wait for its current head, for eviction.
  Clock::time_point waiting_since;
};

std::string response_text(const HttpResponse& response, bool head_only, bool keep_alive,
                          const HttpFields& common) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     std::string(http_reason_phrase(response.status)) + "\r\n";
  auto add = [&text](const std::string& name, const std::string& value) {
    text += name;
    text += ": ";
    text += value;
    text += "\r\n";
  };
  for (const auto& [name, value] : common) {
    bool overridden = false;
    for (const auto& field : response.fields) overridden = overridden || field.first == name;
    if (!overridden) add(name, value);
  }
  for (const auto& [name, value] : response.fields) add(name, value);
  // A 304 has no body and must not announce a length other than the full
  // answer's, so it announces none.
  if (response.status != 304) add("Content-Length", std::to_string(response.body.size()));
  add("Connection", keep_alive ? "keep-alive" : "close");
  text += "\r\n";
  if (!head_only) text += response.body;
  return text;
}

HttpResponse plain_response(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.fields.emplace_back("Content-Type", "text/plain; charset=utf-8");
  response.body = text;
  return response;
}

}  // namespace

struct LoopbackServer::Loop {
  Loop(const LoopbackServerOptions& options, const LoopbackHandlers& handlers,
       std::unique_ptr<LoopbackNetwork> network)
      : options(options), handlers(handlers), network(std::move(network)) {
    mailbox->network = this->network.get();
  }

  ~Loop() {
    std::lock_guard lock(mailbox->mutex);
    mailbox->network = nullptr;
  }

  void run() {
    std::vector<SocketWait> waits;
    std::vector<uint64_t> wait_ids;
    while (!stopping.load()) {
      take_replies();
      const Clock::time_point now = Clock::now();
      expire(now);

      waits.clear();
      wait_ids.clear();
      Clock::time_point next = now + std::chrono::hours(1);
      for (auto& [id, c] : connections) {
        SocketWait w;
        w.socket = c.socket;
        w.read = !c.peer_closed && (c.phase == Phase::head || c.phase == Phase::body || c.phase == Phase::lingering);
        w.write = c.phase == Phase::writing;
        if (!w.read && !w.write) continue;
        waits.push_back(w);
        wait_ids.push_back(id);
        next = std::min(next, c.deadline);
      }
      const bool accepting = connections.size() < options.max_connections || has_evictable();
      const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(next - now) +
                           std::chrono::milliseconds(1);
      const bool incoming = network->wait(waits, accepting, std::max(timeout, std::chrono::milliseconds(0)));
      if (stopping.load()) break;

      for (size_t i = 0; i < waits.size(); ++i) {
        if (!waits[i].ready) continue;
        auto it = connections.find(wait_ids[i]);
        if (it == connections.end()) continue;
        if (it->second.phase == Phase::writing) {
          write_some(it->second);
        } else {
          read_some(it->second);
        }
      }
      if (incoming) accept_waiting();
    }
    for (auto& [id, c] : connections) network->close(c.socket);
    connections.clear();
  }

  // --- connections --------------------------------------------------------

  void accept_waiting() {
    // A bounded batch, so a flood of connections cannot keep the loop from
    // serving the ones it has.
    for (int i = 0; i < 64; ++i) {
      if (connections.size() >= options.max_connections && !evict_one()) return;
      std::optional<SocketHandle> socket = network->accept();
      if (!socket) return;
      const Clock::time_point now = Clock::now();
      Connection c;
      c.socket = *socket;
      c.id = next_id++;
      c.deadline = now + options.head_time_limit;
      c.waiting_since = now;
      connections.emplace(c.id, std::move(c));
    }
  }

  bool has_evictable() const {
    for (const auto& [id, c] : connections) {
      if (c.phase == Phase::head || c.phase == Phase::lingering) return true;
    }
    return false;
  }

  // Drops the connection that has waited longest for a request head (or is
  // only lingering): those hold no request of the page, and a client whose
  // kept-alive connection closes simply opens another.
  bool evict_one() {
    Connection* oldest = nullptr;
    for (auto& [id, c] : connections) {
      if (c.phase != Phase::head && c.phase != Phase::lingering) continue;
      if (!oldest || c.waiting_since < oldest->waiting_since) oldest = &c;
    }
    if (!oldest) return false;
    close(*oldest);
    return true;
  }

  void close(Connection& c) {
    network->close(c.socket);
    connections.erase(c.id);
  }

  void expire(Clock::time_point now) {
    std::vector<uint64_t> due;
    for (const auto& [id, c] : connections) {
      if (c.phase != Phase::handling && c.deadline <= now) due.push_back(id);
    }
    for (uint64_t id : due) {
      Connection& c = connections.at(id);
      if ((c.phase == Phase::head && c.request_started) || c.phase == Phase::body) {
        refuse(c, 408, "the request did not arrive in time");
      } else {
        close(c);
      }
    }
  }

  // --- reading ------------------------------------------------------------

  void read_some(Connection& c) {
    char buffer[kReadChunk];
    for (;;) {
      size_t room = kReadChunk;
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
      if (c.phase == Phase::lingering) {
        c.lingered += got.bytes;
        if (c.lingered > kLingerBytes) {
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
    // A request cut short by the client's close will never be complete.
    auto it = connections.find(id);
    if (it != connections.end() && it->second.peer_closed &&
        (it->second.phase == Phase::head || it->second.phase == Phase::body)) {
      close(it->second);
    }
  }

  void read_head(Connection& c) {
    if (c.in.empty()) return;
    if (!c.request_started) {
      c.request_started = true;
      c.deadline = std::min(c.deadline, Clock::now() + options.head_time_limit);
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
    if (refusal) {
      start_write(c, std::move(*refusal), /*close=*/true);
      return;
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

  void read_body(Connection& c) {
    if (c.in.size() < c.body_length) return;
    HttpRequest request;
    request.head = c.head;
    request.body = c.in.substr(0, c.body_length);
    c.in.erase(0, c.body_length);
    c.phase = Phase::handling;

    HttpReply reply;
    reply.mailbox_ = mailbox;
    reply.connection_ = c.id;
    reply.sent_ = std::make_shared<bool>(false);
    try {
      if (handlers.handle) handlers.handle(std::move(request), reply);
    } catch (...) {
      reply.send(plain_response(500, "the request failed"));
    }
    // An answer given at once goes out without another trip round the loop.
    take_replies();
  }

  // --- writing ------------------------------------------------------------

  void refuse(Connection& c, int status, const std::string& text) {
    start_write(c, plain_response(status, text), /*close=*/true);
  }

  void start_write(Connection& c, HttpResponse response, bool close_connection) {
    const bool keep_alive = c.keep_alive && !close_connection && !c.peer_closed;
    const bool head_only = c.head.method == "HEAD";
    // Head and body in one buffer, written together: see loopback_network.h.
    c.out = response_text(response, head_only, keep_alive, options.common_fields);
    c.out_done = 0;
    c.close_after_write = !keep_alive;
    c.phase = Phase::writing;
    c.deadline = Clock::now() + options.write_time_limit;
    write_some(c);
  }

  void write_some(Connection& c) {
    while (c.out_done < c.out.size()) {
      const IoResult put = network->write(c.socket, c.out.data() + c.out_done, c.out.size() - c.out_done);
      if (put.status == IoStatus::would_block) return;
      if (put.status == IoStatus::closed) {
        close(c);
        return;
      }
      c.out_done += put.bytes;
    }
    c.out.clear();
    c.out.shrink_to_fit();
    c.out_done = 0;
    const Clock::time_point now = Clock::now();
    if (c.close_after_write) {
      if (c.peer_closed) {
        close(c);
        return;
      }
      network->shutdown_write(c.socket);
      c.phase = Phase::lingering;
      c.in.clear();
      c.lingered = 0;
      c.deadline = now + kLingerTime;
      c.waiting_since = now;
      return;
    }
    c.phase = Phase::head;
    c.head = HttpRequestHead{};
    c.body_length = 0;
    c.head_scan = 0;
    c.request_started = false;
    c.deadline = now + options.idle_time_limit;
    c.waiting_since = now;
    // A request the client sent before this answer went out.
    if (!c.in.empty()) read_head(c);
  }

  void take_replies() {
    std::vector<ReplyMailbox::Pending> pending;
    {
      std::lock_guard lock(mailbox->mutex);
      pending.swap(mailbox->pending);
    }
    for (auto& p : pending) {
      auto it = connections.find(p.connection);
      if (it == connections.end() || it->second.phase != Phase::handling) continue;
      start_write(it->second, std::move(p.response), /*close=*/false);
    }
  }

  const LoopbackServerOptions& options;
  const LoopbackHandlers& handlers;
  std::unique_ptr<LoopbackNetwork> network;
  std::shared_ptr<ReplyMailbox> mailbox = std::make_shared<ReplyMailbox>();
  std::map<uint64_t, Connection> connections;
  uint64_t next_id = 1;
  std::atomic<bool> stopping{false};
  std::thread thread;
};

LoopbackServer::LoopbackServer(LoopbackServerOptions options, LoopbackHandlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)) {}

LoopbackServer::~LoopbackServer() { stop(); }

Result<int> LoopbackServer::start() {
  if (loop_) return make_error("the loopback server is already running");
  auto network = listen_on_loopback(options_.port, options_.backlog);
  if (!network) return network.error();
  const int port = (*network)->port();
  loop_ = std::make_unique<Loop>(options_, handlers_, std::move(*network));
  loop_->thread = std::thread([loop = loop_.get()] { loop->run(); });
  return port;
}

void LoopbackServer::stop() {
  if (!loop_) return;
  loop_->stopping.store(true);
  loop_->network->wake();
  if (loop_->thread.joinable()) loop_->thread.join();
  loop_.reset();
}

}  // namespace qb
