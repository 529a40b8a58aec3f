#pragma once
// Non-blocking TCP on the loopback address, for the loopback host: one
// listener on 127.0.0.1, the connections it accepts, and one wait over all
// of them that another thread can cut short. A single thread drives it all,
// so no connection, however slow, ever holds a thread of its own.
//
// Every accepted connection has Nagle's algorithm off. The host writes each
// answer whole, and with Nagle on, the tail of an answer could sit in the
// send buffer until the peer's delayed acknowledgement, about 40 ms on every
// request of a kept-alive connection.
//
// Where the system can (Linux), what the system keeps of the answers of one
// connection whose client does not read is bounded (kLoopbackSendBuffer):
// left to grow, it took a few megabytes of each, so a local process asking
// for large files on many connections and reading none had the host copy
// two answers and more into the system for each connection before its
// first stalled. A client that reads loses nothing: on the loopback
// address the buffer is emptied as fast as it is filled.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "util/result.h"

namespace qb {

// A connection, from accept() until close(). On POSIX it is the descriptor.
using SocketHandle = uint64_t;

// The send buffer asked for each accepted connection (Linux doubles it).
inline constexpr size_t kLoopbackSendBuffer = 256 * 1024;

enum class IoStatus {
  done,         // `bytes` moved (never 0 for a read)
  would_block,  // nothing to read yet, or no room to write
  closed,       // the peer closed its side (read) or the connection failed
};

struct IoResult {
  IoStatus status = IoStatus::closed;
  size_t bytes = 0;
};

struct AcceptResult {
  std::optional<SocketHandle> socket;
  // The process (or system) has no descriptor left to give the connection.
  bool out_of_descriptors = false;
};

struct SocketWait {
  SocketHandle socket = 0;
  bool read = false;   // wake when there is something to read, or the peer closed
  bool write = false;  // wake when there is room to write
  bool ready = false;  // out: what was asked is ready, or the connection failed
};

class LoopbackNetwork {
 public:
  // Closes the listener and every connection not yet closed.
  virtual ~LoopbackNetwork() = default;

  virtual int port() const = 0;

  // One connection that waits to be accepted, or none when nobody waits (a
  // failed accept also answers none; the next wait tells again). With no
  // descriptor left for it, the connection stays queued and the listener
  // stays ready: waiting again at once would only spin.
  virtual AcceptResult accept() = 0;

  virtual IoResult read(SocketHandle socket, char* buffer, size_t size) = 0;
  virtual IoResult write(SocketHandle socket, const char* data, size_t size) = 0;
  // No more writes on this connection; reading goes on.
  virtual void shutdown_write(SocketHandle socket) = 0;
  virtual void close(SocketHandle socket) = 0;
  // Closes with a reset: whatever is still unsent is dropped at once rather
  // than kept by the system for a peer that does not read it.
  virtual void abort(SocketHandle socket) = 0;

  // Blocks until one of `sockets` is ready as asked (its `ready` set), a
  // connection waits to be accepted while `accepting`, wake() is called or
  // `timeout` passes. Answers whether a connection waits to be accepted.
  virtual bool wait(std::vector<SocketWait>& sockets, bool accepting, std::chrono::milliseconds timeout) = 0;

  // Whether a connection waits to be accepted, without waiting for one.
  virtual bool connection_waiting() = 0;
  // Ends the current wait early, or the next one if none is under way.
  // Safe from any thread.
  virtual void wake() = 0;
};

// Listens on 127.0.0.1:`port` (0 picks a free port) with room for `backlog`
// connections waiting to be accepted. The address may be taken over from a
// recently closed listener, but never shared with a listener that is still
// open: another process could otherwise receive some of the page's requests.
//
// Where the system can (Linux), a connection is handed over only once its
// first bytes have arrived, or about `silent_hold` after it was made (zero:
// at once): one that says nothing takes no place, and the queue being FIFO,
// none ahead of a client that has sent its request either. Elsewhere it is
// handed over at once.
Result<std::unique_ptr<LoopbackNetwork>> listen_on_loopback(int port, int backlog,
                                                           std::chrono::seconds silent_hold = {});

}  // namespace qb
