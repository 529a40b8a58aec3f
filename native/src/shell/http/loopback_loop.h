#pragma once
// The loopback server's thread and what it holds: the table of
// connections, the answers not yet written and the mailbox answers come
// through. Its work is in three files: loopback_loop.cpp (the turn of the
// loop, taking connections in and making room), loopback_reading.cpp
// (requests) and loopback_writing.cpp (answers).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/loopback_network.h"
#include "shell/http/loopback_connection.h"
#include "shell/http/loopback_mailbox.h"
#include "shell/http/loopback_server.h"

namespace qb {

struct LoopbackServer::Loop {
  using Clock = loopback::Clock;
  using Connection = loopback::Connection;

  Loop(const LoopbackServerOptions& options, const LoopbackHandlers& handlers,
       std::unique_ptr<LoopbackNetwork> network);
  ~Loop();

  void run();

  // --- connections (loopback_loop.cpp) -------------------------------------
  void accept_waiting();
  void out_of_descriptors(Clock::time_point now);
  std::optional<Clock::time_point> room_from() const;
  bool evict_one();
  void abandon(Connection& c);
  void close(Connection& c);
  void drop(Connection& c);
  void expire(Clock::time_point now);
  // Some answer is still to be written, or its client still to read the
  // end of it (lingering), while the server finishes.
  bool answers_to_finish() const;

  // --- reading (loopback_reading.cpp) --------------------------------------
  void read_some(Connection& c);
  void close_if_cut_short(uint64_t id);
  void read_head(Connection& c);
  void read_body(Connection& c);

  // --- writing (loopback_writing.cpp) --------------------------------------
  void refuse(Connection& c, int status, const std::string& text);
  void refuse_and_close(Connection& c, int status, const std::string& text);
  void start_write(Connection& c, HttpResponse response, bool close_connection);
  bool turn_is_over(const Connection& c);
  void make_room_for_answers(uint64_t keep);
  void write_some(Connection& c);
  void take_replies();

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
  size_t write_budget = loopback::kWritePerTurn;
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
  // Set once, by stop_after_answers: no request is taken any more, and the
  // loop ends once the answers made are out, or at `finish_by` (written
  // before the flag is set).
  std::atomic<bool> finishing{false};
  Clock::time_point finish_by;
  std::thread thread;
};

}  // namespace qb
