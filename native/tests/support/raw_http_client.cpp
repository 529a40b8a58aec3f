#include "support/raw_http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qb::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Reads what is there, waiting at most until `deadline`. 0 on close, -1 on
// a timeout or an error.
ssize_t read_until(int fd, std::string& into, SteadyClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return -1;
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    char buffer[16384];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == ECONNRESET ? 0 : -1;
    into.append(buffer, static_cast<size_t>(got));
    return got;
  }
}

}  // namespace

RawHttpClient::RawHttpClient(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawHttpClient::~RawHttpClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawHttpClient::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void RawHttpClient::shutdown_sending() { ::shutdown(fd_, SHUT_WR); }

std::optional<RawAnswer> RawHttpClient::read_answer(std::chrono::milliseconds limit) {
  const SteadyClock::time_point deadline = SteadyClock::now() + limit;
  bool closed = false;
  for (;;) {
    const size_t end = pending_.find("\r\n\r\n");
    if (end != std::string::npos) {
      RawAnswer answer;
      answer.head = pending_.substr(0, end);
      if (answer.head.size() < 12) return std::nullopt;
      answer.status = std::stoi(answer.head.substr(9, 3));
      if (answer.status == 100) {  // an interim answer: the real one follows
        pending_.erase(0, end + 4);
        continue;
      }
      size_t length = 0;
      const size_t at = answer.head.find("\r\nContent-Length: ");
      if (at != std::string::npos) length = std::stoul(answer.head.substr(at + 18));
      while (pending_.size() < end + 4 + length && !closed) {
        const ssize_t got = read_until(fd_, pending_, deadline);
        if (got < 0) return std::nullopt;
        closed = got == 0;
      }
      if (pending_.size() < end + 4 + length) return std::nullopt;
      answer.body = pending_.substr(end + 4, length);
      pending_.erase(0, end + 4 + length);
      answer.closed = answer.head.find("\r\nConnection: close") != std::string::npos;
      return answer;
    }
    if (closed) return std::nullopt;
    const ssize_t got = read_until(fd_, pending_, deadline);
    if (got < 0) return std::nullopt;
    closed = got == 0;
  }
}

bool RawHttpClient::closed_by_server(std::chrono::milliseconds limit) {
  const SteadyClock::time_point deadline = SteadyClock::now() + limit;
  for (;;) {
    std::string dropped;
    const ssize_t got = read_until(fd_, dropped, deadline);
    if (got == 0) return true;
    if (got < 0) return false;
  }
}

}  // namespace qb::test
