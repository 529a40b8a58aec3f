#include "shell/http/loopback_loop.h"

#include <algorithm>
#include <vector>

#include "platform/free_memory.h"
#include "shell/http/loopback_room.h"

namespace qb {

namespace loopback {

// How far a producer of answers may run ahead of the server thread: a
// couple of the largest files, so the server is never idle for want of one
// while answers its clients do not take stay within its own bound.
constexpr size_t kMailboxRoom = size_t{4} << 20;
// Unsent answers of this much, once gone, make the server hand its free
// memory back to the system.
constexpr size_t kReleaseAfterUnsentBytes = size_t{8} << 20;
// When the process runs out of descriptors, the table shrinks to leave this
// many to the rest of the program (its database, the tools it runs), and
// grows back after a while.
constexpr size_t kDescriptorReserve = 8;
constexpr std::chrono::milliseconds kDescriptorRetry{250};
constexpr std::chrono::seconds kDescriptorCapTime{5};
// A connection beyond the table's size may be accepted in one turn only
// after this many have made room, so the batch stays bounded.
constexpr int kAcceptBatch = 64;

}  // namespace loopback

using loopback::Phase;

LoopbackServer::Loop::Loop(const LoopbackServerOptions& options, const LoopbackHandlers& handlers,
                           std::unique_ptr<LoopbackNetwork> network)
    : options(options), handlers(handlers), network(std::move(network)), table_size(options.max_connections) {
  mailbox->network = this->network.get();
  mailbox->room_limit = std::clamp<size_t>(options.max_unsent_bytes / 8, 1, loopback::kMailboxRoom);
}

LoopbackServer::Loop::~Loop() {
  {
    std::lock_guard lock(mailbox->mutex);
    mailbox->network = nullptr;
  }
  mailbox->room.notify_all();
}

void LoopbackServer::Loop::run() {
  std::vector<SocketWait> waits;
  std::vector<uint64_t> wait_ids;
  while (!stopping.load()) {
    ++turn;
    write_budget = loopback::kWritePerTurn;
    take_replies();
    const Clock::time_point now = Clock::now();
    expire(now);
    const bool finishing_now = finishing.load();
    if (finishing_now && (now >= finish_by || !answers_to_finish())) break;
    if (table_size < options.max_connections && now >= table_size_restored_at) {
      table_size = options.max_connections;
    }

    // Once the answers of a burst are all written or dropped, the memory
    // they took goes back to the system instead of staying with the
    // allocator.
    most_unsent = std::max(most_unsent, unsent);
    if (unsent == 0 && most_unsent >= loopback::kReleaseAfterUnsentBytes) {
      release_free_memory();
      most_unsent = 0;
    }

    waits.clear();
    wait_ids.clear();
    Clock::time_point next = now + std::chrono::hours(1);
    for (auto& [id, c] : connections) {
      SocketWait w;
      w.socket = c.socket;
      // While finishing, only the ends of answers already sent are read.
      w.read = !c.peer_closed && (c.phase == Phase::lingering ||
                                  (!finishing_now && (c.phase == Phase::head || c.phase == Phase::body)));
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
    if (finishing_now) {
      next = std::min(next, finish_by);
    } else if (now < accept_paused_until) {
      next = std::min(next, accept_paused_until);
    } else if (connections.size() < table_size) {
      accepting = true;
    } else if (const auto room_at = room_from()) {
      if (*room_at <= now) {
        accepting = true;
      } else {
        next = std::min(next, *room_at);
      }
    }
    if (table_size < options.max_connections) next = std::min(next, table_size_restored_at);
    const auto timeout =
        std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1);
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

bool LoopbackServer::Loop::answers_to_finish() const {
  if (mailbox->has_pending.load()) return true;
  for (const auto& [id, c] : connections) {
    if (c.phase == Phase::writing || c.phase == Phase::lingering) return true;
  }
  return false;
}

void LoopbackServer::Loop::accept_waiting() {
  // A bounded batch, so a flood of connections cannot keep the loop from
  // serving the ones it has. Room is made only for the first: that one is
  // known to wait, the rest may not.
  for (int i = 0; i < loopback::kAcceptBatch; ++i) {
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
    const uint64_t id = c.id;
    connections.emplace(id, std::move(c));
    // Read at once rather than on the next turn: a connection is handed
    // over once it has sent something (see listen_on_loopback), and one
    // whose client has already gone (a flood closing the connections it
    // held) leaves its place again within this batch instead of holding it
    // for a turn while others wait behind it.
    read_some(connections.at(id));
  }
}

// The process has no descriptor left for a waiting connection: the table
// shrinks below what it holds, so room is made as when it is full, and
// the listener rests until a connection closes (or a while has passed,
// in case descriptors were freed elsewhere in the program).
void LoopbackServer::Loop::out_of_descriptors(Clock::time_point now) {
  const size_t held = connections.size();
  table_size = std::max<size_t>(1, held > loopback::kDescriptorReserve ? held - loopback::kDescriptorReserve : 1);
  table_size_restored_at = now + loopback::kDescriptorCapTime;
  accept_paused_until = now + loopback::kDescriptorRetry;
}

// When some connection can make room for a waiting one: now, later, or
// not before something changes (none of them can: the handler has them,
// or they are the page's).
std::optional<LoopbackServer::Loop::Clock::time_point> LoopbackServer::Loop::room_from() const {
  const Connection* next = loopback::next_to_make_room(connections, options);
  if (!next) return std::nullopt;
  return loopback::room_at(*next, options);
}

// Makes room for a waiting connection (see loopback_room.h). What the
// chosen one has received is read first, so a request that has arrived
// whole is answered, not dropped, and one that has just begun to arrive
// is weighed again; one that has arrived in part when its time is up is
// refused with a status.
bool LoopbackServer::Loop::evict_one() {
  uint64_t read_already = 0;
  // Reading a candidate may turn it into a request the handler has, or
  // close it; a few rounds settle that.
  for (int round = 0; round < 8; ++round) {
    const Connection* next = loopback::next_to_make_room(connections, options);
    if (!next || *loopback::room_at(*next, options) > Clock::now()) return false;
    Connection& c = connections.at(next->id);
    if (c.id != read_already && (c.phase == Phase::head || c.phase == Phase::body) && !c.peer_closed) {
      read_already = c.id;
      const size_t before = connections.size();
      read_some(c);
      if (connections.size() < before) return true;
      continue;
    }
    if (c.phase == Phase::writing) {
      drop(c);
    } else if (c.phase != Phase::lingering && c.request_started) {
      refuse_and_close(c, 503, "the server is busy with other connections; send the request again");
    } else {
      close(c);
    }
    return true;
  }
  return false;
}

// Lets whoever makes the answer the connection waits for know it is no
// longer wanted.
void LoopbackServer::Loop::abandon(Connection& c) {
  if (c.reply) c.reply->abandoned.store(true);
  if (c.yielded) --yielding;
}

void LoopbackServer::Loop::close(Connection& c) {
  abandon(c);
  unsent -= loopback::out_size(c);
  network->close(c.socket);
  connections.erase(c.id);
  // A descriptor is free again.
  accept_paused_until = Clock::time_point{};
}

// Drops an answer its client is not taking, and the connection with it.
void LoopbackServer::Loop::drop(Connection& c) {
  abandon(c);
  unsent -= loopback::out_size(c);
  c.out.clear();
  c.out_body.reset();
  network->abort(c.socket);
  connections.erase(c.id);
  accept_paused_until = Clock::time_point{};
}

void LoopbackServer::Loop::expire(Clock::time_point now) {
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

}  // namespace qb
