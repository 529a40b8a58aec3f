#include "shell/http/loopback_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/free_memory.h"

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
  // Bytes of the bodies in `pending`: a producer that can make answers
  // faster than the server thread takes them waits below `room_limit`.
  size_t pending_bytes = 0;
  size_t room_limit = 0;
  // Some answer is in `pending`: read without the lock, so the server
  // thread can look between sockets.
  std::atomic<bool> has_pending{false};
  std::condition_variable room;
};

// One request's answer, shared by the copies of its HttpReply and by its
// connection.
struct ReplyState {
  // Under the mailbox's lock.
  bool sent = false;
  // Set by the server thread when the connection goes.
  std::atomic<bool> abandoned{false};
};

bool HttpReply::wanted() const { return state_ && !state_->abandoned.load(); }

void HttpReply::wait_for_room() const {
  if (!mailbox_) return;
  std::unique_lock lock(mailbox_->mutex);
  mailbox_->room.wait(lock, [this] { return !mailbox_->network || mailbox_->pending_bytes < mailbox_->room_limit; });
}

void HttpReply::send(HttpResponse response) const {
  if (!mailbox_) return;
  std::lock_guard lock(mailbox_->mutex);
  if (state_->sent || !mailbox_->network) return;
  state_->sent = true;
  mailbox_->pending_bytes += response.body.size();
  mailbox_->pending.push_back({connection_, std::move(response)});
  mailbox_->has_pending.store(true);
  mailbox_->network->wake();
}

namespace {

using Clock = std::chrono::steady_clock;

// What is read from a socket in one go.
constexpr size_t kReadChunk = 64 * 1024;
// How far a producer of answers may run ahead of the server thread: a
// couple of the largest files, so the server is never idle for want of one
// while answers its clients do not take stay within its own bound.
constexpr size_t kMailboxRoom = size_t{4} << 20;
// Unsent answers of this much, once gone, make the server hand its free
// memory back to the system.
constexpr size_t kReleaseAfterUnsentBytes = size_t{8} << 20;
// What one connection may have read in one turn of the loop, so that a fast
// sender cannot keep the loop from the others.
constexpr size_t kReadPerTurn = 16 * kReadChunk;
// One write takes at most this much of an answer, and the answers written
// in one turn of the loop this much together (one small answer always
// goes): copying a few megabytes into sockets on a busy machine can take
// the thread a large part of a second, and the page's next answer, made
// meanwhile, waits for the turn to end.
constexpr size_t kWriteChunk = 256 * 1024;
constexpr size_t kWritePerTurn = 1024 * 1024;
// How many kept-alive connections may be giving their places up to waiting
// ones at once: the listener says only that some connection waits, not how
// many, so a batch goes at a time (those a turn's accepting can take in)
// rather than the whole table.
constexpr size_t kYieldsAtOnce = 64;
// After a refusal the rest of what the client sends is read and dropped for
// a short while, so that closing does not reset the connection before the
// client has read the refusal: up to the body it announced (a client
// sending a large body reads the answer only once it has sent it all),
// within these bounds.
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr size_t kLingerBytes = size_t{4} << 20;
constexpr size_t kMaxLingerBytes = size_t{32} << 20;
// When the process runs out of descriptors, the table shrinks to leave this
// many to the rest of the program (its database, the tools it runs), and
// grows back after a while.
constexpr size_t kDescriptorReserve = 8;
constexpr std::chrono::milliseconds kDescriptorRetry{250};
constexpr std::chrono::seconds kDescriptorCapTime{5};
// A connection beyond the table's size may be accepted in one turn only
// after this many have made room, so the batch stays bounded.
constexpr int kAcceptBatch = 64;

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
  std::string out_body;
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

size_t out_size(const Connection& c) { return c.out.size() + c.out_body.size(); }

// The answer's head, and its body after it unless `body_apart` is given and
// the body large: that is moved there instead.
std::string response_text(HttpResponse response, bool head_only, bool keep_alive, const HttpFields& common,
                          std::string* body_apart = nullptr) {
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
  if (head_only) return text;
  if (body_apart && response.body.size() > kWriteChunk) {
    *body_apart = std::move(response.body);
  } else {
    text += response.body;
  }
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
      : options(options), handlers(handlers), network(std::move(network)), table_size(options.max_connections) {
    mailbox->network = this->network.get();
    mailbox->room_limit = std::clamp<size_t>(options.max_unsent_bytes / 8, 1, kMailboxRoom);
  }

  ~Loop() {
    {
      std::lock_guard lock(mailbox->mutex);
      mailbox->network = nullptr;
    }
    mailbox->room.notify_all();
  }

  void run() {
    std::vector<SocketWait> waits;
    std::vector<uint64_t> wait_ids;
    while (!stopping.load()) {
      ++turn;
      write_budget = kWritePerTurn;
      take_replies();
      const Clock::time_point now = Clock::now();
      expire(now);
      if (table_size < options.max_connections && now >= table_size_restored_at) {
        table_size = options.max_connections;
      }

      // Once the answers of a burst are all written or dropped, the memory
      // they took goes back to the system instead of staying with the
      // allocator.
      most_unsent = std::max(most_unsent, unsent);
      if (unsent == 0 && most_unsent >= kReleaseAfterUnsentBytes) {
        release_free_memory();
        most_unsent = 0;
      }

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
      // The listener is watched only while a connection it hands over can
      // be taken in: a ready listener that is not accepted from would only
      // wake the loop again at once.
      bool accepting = false;
      if (now < accept_paused_until) {
        next = std::min(next, accept_paused_until);
      } else if (connections.size() < table_size) {
        accepting = true;
      } else if (const auto room_at = room_from(now)) {
        if (*room_at <= now) {
          accepting = true;
        } else {
          next = std::min(next, *room_at);
        }
      }
      if (table_size < options.max_connections) next = std::min(next, table_size_restored_at);
      const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(next - now) +
                           std::chrono::milliseconds(1);
      const bool incoming = network->wait(waits, accepting, std::max(timeout, std::chrono::milliseconds(0)));
      if (stopping.load()) break;

      // Those left over when the turn's writing is spent go first next turn.
      const size_t first = waits.empty() ? 0 : turn % waits.size();
      for (size_t k = 0; k < waits.size(); ++k) {
        const size_t i = (first + k) % waits.size();
        if (!waits[i].ready) continue;
        // An answer made meanwhile (the page's, most likely) goes out now
        // rather than after the rest of the turn.
        if (mailbox->has_pending.load()) take_replies();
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
    for (auto& [id, c] : connections) {
      abandon(c);
      network->close(c.socket);
    }
    connections.clear();
  }

  // --- connections --------------------------------------------------------

  void accept_waiting() {
    // A bounded batch, so a flood of connections cannot keep the loop from
    // serving the ones it has. Room is made only for the first: that one is
    // known to wait, the rest may not.
    for (int i = 0; i < kAcceptBatch; ++i) {
      if (connections.size() >= table_size) {
        // Unless places were given up for waiting connections: those are
        // known to be wanted, and cost nobody anything.
        if (i > 0 && yielding == 0) return;
        while (connections.size() >= table_size) {
          if (!evict_one()) return;
        }
      }
      const AcceptResult accepted = network->accept();
      const Clock::time_point now = Clock::now();
      if (accepted.out_of_descriptors) {
        out_of_descriptors(now);
        return;
      }
      if (!accepted.socket) return;
      Connection c;
      c.socket = *accepted.socket;
      c.id = next_id++;
      c.deadline = now + options.head_time_limit;
      c.since = now;
      c.joined = now;
      connections.emplace(c.id, std::move(c));
    }
  }

  // The process has no descriptor left for a waiting connection: the table
  // shrinks below what it holds, so room is made as when it is full, and
  // the listener rests until a connection closes (or a while has passed,
  // in case descriptors were freed elsewhere in the program).
  void out_of_descriptors(Clock::time_point now) {
    const size_t held = connections.size();
    table_size = std::max<size_t>(1, held > kDescriptorReserve ? held - kDescriptorReserve : 1);
    table_size_restored_at = now + kDescriptorCapTime;
    accept_paused_until = now + kDescriptorRetry;
  }

  // How long the connection has waited in its step; for an answer being
  // written, since its client last took some of it, so a page fetching a
  // large file is not taken for a client that reads nothing.
  static Clock::time_point idle_since(const Connection& c) {
    return c.phase == Phase::writing ? c.written_at : c.since;
  }

  // A connection that has never sent a byte is only a promise and has the
  // short grace (see silent_grace); one that has spoken is a client at work
  // and keeps the long one.
  static bool silent(const Connection& c) { return c.phase == Phase::head && !c.spoke; }

  std::chrono::milliseconds grace_of(const Connection& c) const {
    return silent(c) ? std::min(options.silent_grace, options.eviction_grace) : options.eviction_grace;
  }

  bool evictable(const Connection& c, Clock::time_point now) const {
    switch (c.phase) {
      case Phase::lingering: return true;
      case Phase::handling: return false;
      default: return now - idle_since(c) >= grace_of(c);
    }
  }

  // Which evictable connection goes first: a lingering one (its answer is
  // out), then a silent one, then any other; the oldest in each.
  static int eviction_rank(const Connection& c) {
    if (c.phase == Phase::lingering) return 0;
    return silent(c) ? 1 : 2;
  }

  // When some connection can make room for a waiting one: now, later, or
  // not before something changes (all of them are with the handler).
  std::optional<Clock::time_point> room_from(Clock::time_point now) const {
    std::optional<Clock::time_point> earliest;
    for (const auto& [id, c] : connections) {
      if (c.phase == Phase::handling) continue;
      const Clock::time_point at = c.phase == Phase::lingering ? now : idle_since(c) + grace_of(c);
      if (!earliest || at < *earliest) earliest = at;
      if (*earliest <= now) break;
    }
    return earliest;
  }

  // Makes room for a waiting connection, in the order of eviction_rank.
  // What the chosen one has received is read first, so a request that has
  // arrived whole is answered, not dropped; one that has just begun to
  // arrive gets its grace; one that has arrived in part after its grace is
  // refused with a status.
  bool evict_one() {
    // Reading a candidate may turn it into a request the handler has, or
    // close it; a few rounds settle that.
    for (int round = 0; round < 8; ++round) {
      const Clock::time_point now = Clock::now();
      Connection* chosen = nullptr;
      for (auto& [id, c] : connections) {
        if (!evictable(c, now)) continue;
        if (c.phase == Phase::lingering) {
          chosen = &c;
          break;
        }
        if (!chosen || eviction_rank(c) < eviction_rank(*chosen) ||
            (eviction_rank(c) == eviction_rank(*chosen) && idle_since(c) < idle_since(*chosen))) {
          chosen = &c;
        }
      }
      if (!chosen) return false;
      Connection& c = *chosen;
      const uint64_t id = c.id;
      const size_t before = connections.size();
      if ((c.phase == Phase::head || c.phase == Phase::body) && !c.peer_closed) {
        read_some(c);
        if (connections.size() < before) return true;
        // A request that arrived whole went to the handler; a silent one
        // that has just begun to speak now has the grace of a speaker.
        if (!evictable(connections.at(id), now)) continue;
      }
      Connection& still = connections.at(id);
      if (still.phase == Phase::writing) {
        drop(still);
      } else if (still.phase != Phase::lingering && still.request_started) {
        refuse_and_close(still, 503, "the server is busy with other connections; send the request again");
      } else {
        close(still);
      }
      return true;
    }
    return false;
  }

  // Lets whoever makes the answer the connection waits for know it is no
  // longer wanted.
  void abandon(Connection& c) {
    if (c.reply) c.reply->abandoned.store(true);
    if (c.yielded) --yielding;
  }

  void close(Connection& c) {
    abandon(c);
    unsent -= out_size(c);
    network->close(c.socket);
    connections.erase(c.id);
    // A descriptor is free again.
    accept_paused_until = Clock::time_point{};
  }

  // Drops an answer its client is not taking, and the connection with it.
  void drop(Connection& c) {
    abandon(c);
    unsent -= out_size(c);
    c.out.clear();
    c.out_body.clear();
    network->abort(c.socket);
    connections.erase(c.id);
    accept_paused_until = Clock::time_point{};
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
      } else if (c.phase == Phase::writing) {
        drop(c);
      } else {
        close(c);
      }
    }
  }

  // --- reading ------------------------------------------------------------

  void read_some(Connection& c) {
    char buffer[kReadChunk];
    for (size_t taken = 0; taken < kReadPerTurn;) {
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
  void close_if_cut_short(uint64_t id) {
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
    c.linger_limit = std::clamp(announced_length(c.head), kLingerBytes, kMaxLingerBytes);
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

  // The Content-Length a refused head announced, if it reads as a number at
  // all (0 otherwise): only a bound on what is read and dropped.
  static size_t announced_length(const HttpRequestHead& head) {
    const std::optional<std::string_view> value = head.single("Content-Length");
    if (!value || value->empty() || value->size() > 18) return 0;
    size_t length = 0;
    for (const char ch : *value) {
      if (ch < '0' || ch > '9') return 0;
      length = length * 10 + static_cast<size_t>(ch - '0');
    }
    return length;
  }

  void read_body(Connection& c) {
    if (c.in.size() < c.body_length) return;
    HttpRequest request;
    request.head = c.head;
    request.body = c.in.substr(0, c.body_length);
    c.in.erase(0, c.body_length);
    // A large body's buffer is not kept for the requests that follow.
    if (c.in.capacity() > 2 * kReadChunk) c.in.shrink_to_fit();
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

  // --- writing ------------------------------------------------------------

  void refuse(Connection& c, int status, const std::string& text) {
    start_write(c, plain_response(status, text), /*close=*/true);
  }

  // For a connection that has to go now: the refusal is written if the
  // socket takes it at once, and the connection closed either way.
  void refuse_and_close(Connection& c, int status, const std::string& text) {
    c.keep_alive = false;
    unsent -= out_size(c);
    c.out = response_text(plain_response(status, text), c.head.method == "HEAD", false, options.common_fields);
    c.out_body.clear();
    unsent += c.out.size();
    network->write(c.socket, c.out.data(), c.out.size());
    close(c);
  }

  void start_write(Connection& c, HttpResponse response, bool close_connection) {
    // A client that closed its side after sending several requests still
    // gets an answer to each: the connection stays while any is unread.
    bool keep_alive = c.keep_alive && !close_connection && (!c.peer_closed || !c.in.empty());
    if (keep_alive && turn_is_over(c)) {
      keep_alive = false;
      c.yielded = true;
      ++yielding;
    }
    ++c.answers;
    const bool head_only = c.head.method == "HEAD";
    // A small answer's head and body in one buffer, written together (see
    // loopback_network.h); a large body goes after its head as it is, not
    // copied: on a busy machine the copy and the fresh pages it takes cost
    // the server thread a large part of each turn.
    unsent -= out_size(c);
    c.out_body.clear();
    c.out = response_text(std::move(response), head_only, keep_alive, options.common_fields, &c.out_body);
    unsent += out_size(c);
    c.out_done = 0;
    c.close_after_write = !keep_alive;
    c.phase = Phase::writing;
    c.reply.reset();
    const Clock::time_point now = Clock::now();
    c.deadline = now + options.write_time_limit;
    c.since = now;
    c.written_at = now;
    const uint64_t id = c.id;
    make_room_for_answers(id);
    write_some(connections.at(id));
  }

  // Whether the connection, about to be answered, should give its place in
  // a full table to one waiting for it (see answers_per_turn). The
  // listener is asked at most once a turn of the loop.
  bool turn_is_over(const Connection& c) {
    if (c.keeps_place || connections.size() < table_size) return false;
    if (c.answers + 1 < options.answers_per_turn && Clock::now() - c.joined < options.time_per_turn) return false;
    // Enough places are being given up for those that wait in this turn.
    if (yielding >= kYieldsAtOnce) return false;
    if (waiting_asked_in != turn) {
      waiting_asked_in = turn;
      someone_waits = network->connection_waiting();
    }
    return someone_waits;
  }

  // Answers that their clients do not take stay in memory only up to the
  // bound: beyond it, the one whose client has taken nothing for longest
  // goes first. The answer just made is kept.
  void make_room_for_answers(uint64_t keep) {
    while (unsent > options.max_unsent_bytes) {
      Connection* stalled = nullptr;
      for (auto& [id, c] : connections) {
        if (id == keep || c.phase != Phase::writing) continue;
        if (!stalled || c.written_at < stalled->written_at) stalled = &c;
      }
      if (!stalled) return;
      drop(*stalled);
    }
  }

  void write_some(Connection& c) {
    const size_t total = out_size(c);
    const bool small = total <= kWriteChunk;
    while (c.out_done < total) {
      // The rest waits for the socket's next turn.
      if (!small && write_budget == 0) return;
      const bool in_head = c.out_done < c.out.size();
      const char* from = in_head ? c.out.data() + c.out_done : c.out_body.data() + (c.out_done - c.out.size());
      const size_t left = in_head ? c.out.size() - c.out_done : total - c.out_done;
      const IoResult put = network->write(c.socket, from, std::min(left, kWriteChunk));
      if (put.status == IoStatus::would_block) return;
      if (put.status == IoStatus::closed) {
        close(c);
        return;
      }
      c.out_done += put.bytes;
      write_budget -= std::min(write_budget, put.bytes);
      c.written_at = Clock::now();
    }
    unsent -= total;
    c.out.clear();
    c.out.shrink_to_fit();
    c.out_body.clear();
    c.out_body.shrink_to_fit();
    c.out_done = 0;
    const Clock::time_point now = Clock::now();
    c.since = now;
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
      return;
    }
    c.phase = Phase::head;
    c.head = HttpRequestHead{};
    c.body_length = 0;
    c.head_scan = 0;
    c.request_started = false;
    c.linger_limit = kLingerBytes;
    c.deadline = now + options.idle_time_limit;
    // A request the client sent before this answer went out.
    const uint64_t id = c.id;
    if (!c.in.empty()) read_head(c);
    close_if_cut_short(id);
  }

  void take_replies() {
    std::vector<ReplyMailbox::Pending> pending;
    {
      std::lock_guard lock(mailbox->mutex);
      pending.swap(mailbox->pending);
      mailbox->pending_bytes = 0;
      mailbox->has_pending.store(false);
    }
    mailbox->room.notify_all();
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
  // Bytes of answers not yet written, over every connection, and the most
  // seen at the top of the loop since memory was last handed back.
  size_t unsent = 0;
  size_t most_unsent = 0;
  // What may still be written in this turn of the loop, and the turn's
  // number (where its writing starts).
  size_t write_budget = kWritePerTurn;
  size_t turn = 0;
  // Whether a connection waited to be accepted, when last asked, and in
  // which turn that was.
  bool someone_waits = false;
  // Connections whose place is being given up, not yet closed.
  size_t yielding = 0;
  size_t waiting_asked_in = SIZE_MAX;
  // How many connections are served at once: the option, or fewer for a
  // while after the process ran out of descriptors.
  size_t table_size;
  Clock::time_point table_size_restored_at;
  Clock::time_point accept_paused_until;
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
