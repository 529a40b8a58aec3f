#pragma once
// Where answers made on other threads wait for the loopback server's
// thread, and the state one request's answer shares with its connection.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/loopback_network.h"
#include "shell/http/http_response.h"

namespace qb {

// `network` is cleared, under the lock, before the server's network goes
// away, so a late answer finds nobody to wake.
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

// Shared by the copies of one request's HttpReply and by its connection.
struct ReplyState {
  // Under the mailbox's lock.
  bool sent = false;
  // Set by the server thread when the connection goes.
  std::atomic<bool> abandoned{false};
};

}  // namespace qb
