#include "shell/http/loopback_loop.h"

#include <vector>

namespace qb {

namespace loopback {

// How many kept-alive connections may be giving their places up to waiting
// ones at once: the listener says only that some connection waits, not how
// many, so a batch goes at a time (those a turn's accepting can take in)
// rather than the whole table.
constexpr size_t kYieldsAtOnce = 64;

}  // namespace loopback

using loopback::Phase;

void LoopbackServer::Loop::refuse(Connection& c, int status, const std::string& text) {
  start_write(c, plain_response(status, text), /*close=*/true);
}

// For a connection that has to go now: the refusal is written if the
// socket takes it at once, and the connection closed either way.
void LoopbackServer::Loop::refuse_and_close(Connection& c, int status, const std::string& text) {
  c.keep_alive = false;
  unsent -= loopback::out_size(c);
  c.out = response_text(plain_response(status, text), c.head.method == "HEAD", false, options.common_fields);
  c.out_body.reset();
  unsent += c.out.size();
  network->write(c.socket, c.out.data(), c.out.size());
  close(c);
}

void LoopbackServer::Loop::start_write(Connection& c, HttpResponse response, bool close_connection) {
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
  unsent -= loopback::out_size(c);
  c.out_body.reset();
  c.out = response_text(std::move(response), head_only, keep_alive, options.common_fields, &c.out_body,
                        loopback::kWriteChunk);
  unsent += loopback::out_size(c);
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
bool LoopbackServer::Loop::turn_is_over(const Connection& c) {
  if (c.keeps_place || connections.size() < table_size) return false;
  if (c.answers + 1 < options.answers_per_turn && Clock::now() - c.joined < options.time_per_turn) return false;
  // Enough places are being given up for those that wait in this turn.
  if (yielding >= loopback::kYieldsAtOnce) return false;
  if (waiting_asked_in != turn) {
    waiting_asked_in = turn;
    someone_waits = network->connection_waiting();
  }
  return someone_waits;
}

// Answers that their clients do not take stay in memory only up to the
// bound: beyond it, the one whose client has taken nothing for longest
// goes first. The answer just made is kept.
void LoopbackServer::Loop::make_room_for_answers(uint64_t keep) {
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

void LoopbackServer::Loop::write_some(Connection& c) {
  const size_t total = loopback::out_size(c);
  const bool small = total <= loopback::kWriteChunk;
  while (c.out_done < total) {
    // The rest waits for the socket's next turn.
    if (!small && write_budget == 0) return;
    const bool in_head = c.out_done < c.out.size();
    const char* from = in_head ? c.out.data() + c.out_done : c.out_body->data() + (c.out_done - c.out.size());
    const size_t left = in_head ? c.out.size() - c.out_done : total - c.out_done;
    const IoResult put = network->write(c.socket, from, std::min(left, loopback::kWriteChunk));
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
  c.out_body.reset();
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
    c.deadline = now + loopback::kLingerTime;
    return;
  }
  c.phase = Phase::head;
  c.head = HttpRequestHead{};
  c.body_length = 0;
  c.head_scan = 0;
  c.request_started = false;
  c.linger_limit = loopback::kLingerBytes;
  c.deadline = now + options.idle_time_limit;
  // A request the client sent before this answer went out.
  const uint64_t id = c.id;
  if (!c.in.empty()) read_head(c);
  close_if_cut_short(id);
}

void LoopbackServer::Loop::take_replies() {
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

}  // namespace qb
