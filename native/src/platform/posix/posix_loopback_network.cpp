#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/loopback_network.h"
#include "platform/posix/posix_error.h"

namespace qb {
namespace {

class PosixLoopbackNetwork : public LoopbackNetwork {
 public:
  PosixLoopbackNetwork(int listener, int port, int wake_read, int wake_write)
      : listener_(listener), port_(port), wake_read_(wake_read), wake_write_(wake_write) {}

  ~PosixLoopbackNetwork() override {
    for (int fd : open_) ::close(fd);
    ::close(listener_);
    ::close(wake_read_);
    ::close(wake_write_);
  }

  int port() const override { return port_; }

  AcceptResult accept() override {
    for (;;) {
      // The listener is non-blocking, so with no pending connection this returns EAGAIN rather
      // than waiting; accept4 makes the new socket non-blocking and close-on-exec in the same
      // call.
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        AcceptResult none;
        // EAGAIN: nobody waits. A connection that gave up while queued is
        // for the next wait to retry.
        none.out_of_descriptors = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        return none;
      }
      // TCP_NODELAY sends small writes at once instead of holding them to be merged; its failure
      // is ignored.
      int yes = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      // Best effort (see the header): without it the system grows the
      // buffer as it likes.
      const int send_buffer = static_cast<int>(kLoopbackSendBuffer);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
      // Recorded so that close and abort can tell a live socket from one already closed.
      open_.insert(fd);
      return {static_cast<SocketHandle>(fd), false};
    }
  }

  IoResult read(SocketHandle socket, char* buffer, size_t size) override {
    for (;;) {
      const ssize_t n = ::recv(static_cast<int>(socket), buffer, size, 0);
      if (n > 0) return {IoStatus::done, static_cast<size_t>(n)};
      // recv returning 0 means the peer closed its side.
      if (n == 0) return {IoStatus::closed, 0};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::would_block, 0};
      return {IoStatus::closed, 0};
    }
  }

  IoResult write(SocketHandle socket, const char* data, size_t size) override {
    for (;;) {
      // A peer that went away must not end the process with SIGPIPE.
      const ssize_t n = ::send(static_cast<int>(socket), data, size, MSG_NOSIGNAL);
      // n may be less than size; the caller must send the rest later.
      if (n >= 0) return {IoStatus::done, static_cast<size_t>(n)};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::would_block, 0};
      return {IoStatus::closed, 0};
    }
  }

  void shutdown_write(SocketHandle socket) override { ::shutdown(static_cast<int>(socket), SHUT_WR); }

  void close(SocketHandle socket) override {
    const int fd = static_cast<int>(socket);
    // erase returns 0 for a handle not in the set, so a second close does nothing and never closes
    // a descriptor number that has since been reused.
    if (open_.erase(fd) != 0) ::close(fd);
  }

  void abort(SocketHandle socket) override {
    const int fd = static_cast<int>(socket);
    if (open_.erase(fd) == 0) return;
    // Linger on with a time of 0 makes close send a reset and drop unsent data, not a normal
    // close.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
  }

  bool wait(std::vector<SocketWait>& sockets, bool accepting, std::chrono::milliseconds timeout) override {
    // The slot order is fixed: 0 is the wake pipe, 1 the listener, i+2 the socket sockets[i]. The
    // loop below and the return value read the slots by these positions.
    polls_.clear();
    polls_.push_back({wake_read_, POLLIN, 0});
    // poll skips entries with a negative descriptor, so -1 keeps the slot layout without watching
    // the listener; sockets wanting nothing are handled the same way.
    polls_.push_back({accepting ? listener_ : -1, POLLIN, 0});
    for (const SocketWait& s : sockets) {
      short events = 0;
      if (s.read) events |= POLLIN;
      if (s.write) events |= POLLOUT;
      polls_.push_back({events != 0 ? static_cast<int>(s.socket) : -1, events, 0});
    }
    // Negative timeouts become a check without waiting, and the cast to int cannot overflow. For
    // example, 5000000 ms becomes 3600000.
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60 * 60 * 1000);
    int n = ::poll(polls_.data(), polls_.size(), static_cast<int>(ms));
    if (n < 0) n = 0;  // EINTR: as if the time ran out; the caller waits again
    // The pipe is emptied so that the next wait blocks again; several wake() calls since the last
    // wait count as one wake-up. The loop ends when the non-blocking read fails on the empty pipe.
    if (polls_[0].revents != 0) {
      char drain[64];
      while (::read(wake_read_, drain, sizeof drain) > 0) {
      }
    }
    for (size_t i = 0; i < sockets.size(); ++i) {
      // Any revents, errors and hang-ups included, marks a socket ready, and the following read or
      // write finds out which.
      sockets[i].ready = n > 0 && polls_[i + 2].revents != 0;
    }
    return n > 0 && (polls_[1].revents & POLLIN) != 0;
  }

  bool connection_waiting() override {
    pollfd listener{listener_, POLLIN, 0};
    // A zero timeout only checks and never waits.
    return ::poll(&listener, 1, 0) > 0 && (listener.revents & POLLIN) != 0;
  }

  void wake() override {
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by failing.
    [[maybe_unused]] ssize_t written = ::write(wake_write_, &byte, 1);
  }

 private:
  int listener_;
  int port_;
  int wake_read_;
  int wake_write_;
  std::set<int> open_;
  std::vector<pollfd> polls_;
};

}  // namespace

Result<std::unique_ptr<LoopbackNetwork>> listen_on_loopback(int port, int backlog, std::chrono::seconds silent_hold) {
  const std::string where = "cannot listen on 127.0.0.1 port " + std::to_string(port);
  // Checked before the cast to uint16_t below, which would otherwise wrap.
  if (port < 0 || port > 65535) return make_error(where);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return posix_error(errno, where + ": ");
  // Address reuse lets a restart bind while old connections linger in
  // TIME_WAIT; SO_REUSEPORT is left off on purpose (see the header).
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // TCP_DEFER_ACCEPT holds a connection back from accept until data arrives, up to the given
  // seconds. The value is capped at an hour so that it fits the int.
  if (silent_hold.count() > 0) {
    // Best effort: without it silent connections are taken in and make room
    // as the server's table rules say.
    const int seconds = static_cast<int>(std::min<std::chrono::seconds::rep>(silent_hold.count(), 3600));
    ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &seconds, sizeof seconds);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // listen is tried only if bind succeeded; errno is saved before close can change it.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
    const int err = errno;
    ::close(fd);
    return posix_error(err, where + ": ");
  }
  socklen_t length = sizeof address;
  // Reads back the bound port, which differs from `port` when 0 asked the system to choose one.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int err = errno;
    ::close(fd);
    return posix_error(err, where + ": ");
  }
  int wake[2];
  // Non-blocking, so that wake() never stalls on a full pipe and the drain in wait() stops once
  // the pipe is empty.
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(fd);
    return posix_error(err, where + ": ");
  }
  return std::unique_ptr<LoopbackNetwork>(
      std::make_unique<PosixLoopbackNetwork>(fd, ntohs(address.sin_port), wake[0], wake[1]));
}

}  // namespace qb
