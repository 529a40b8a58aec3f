// winsock2 must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/loopback_network.h"
#include "platform/windows_error.h"

namespace qb {
namespace {

bool set_non_blocking(SOCKET s) {
  u_long yes = 1;
  return ::ioctlsocket(s, FIONBIO, &yes) == 0;
}

bool would_block() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }

class Win32LoopbackNetwork : public LoopbackNetwork {
 public:
  Win32LoopbackNetwork(SOCKET listener, int port, SOCKET wake)
      : listener_(listener), port_(port), wake_(wake) {}

  ~Win32LoopbackNetwork() override {
    for (SOCKET s : open_) ::closesocket(s);
    ::closesocket(listener_);
    ::closesocket(wake_);
    ::WSACleanup();
  }

  int port() const override { return port_; }

  AcceptResult accept() override {
    const SOCKET s = ::accept(listener_, nullptr, nullptr);
    if (s == INVALID_SOCKET) {
      const int err = ::WSAGetLastError();
      AcceptResult none;
      none.out_of_descriptors = err == WSAEMFILE || err == WSAENOBUFS;
      return none;
    }
    if (!set_non_blocking(s)) {
      ::closesocket(s);
      return {};
    }
    BOOL yes = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
    open_.insert(s);
    return {static_cast<SocketHandle>(s), false};
  }

  IoResult read(SocketHandle socket, char* buffer, size_t size) override {
    const int want = static_cast<int>(std::min<size_t>(size, 1 << 30));
    const int n = ::recv(static_cast<SOCKET>(socket), buffer, want, 0);
    if (n > 0) return {IoStatus::done, static_cast<size_t>(n)};
    if (n == 0) return {IoStatus::closed, 0};
    return {would_block() ? IoStatus::would_block : IoStatus::closed, 0};
  }

  IoResult write(SocketHandle socket, const char* data, size_t size) override {
    const int want = static_cast<int>(std::min<size_t>(size, 1 << 30));
    const int n = ::send(static_cast<SOCKET>(socket), data, want, 0);
    if (n >= 0) return {IoStatus::done, static_cast<size_t>(n)};
    return {would_block() ? IoStatus::would_block : IoStatus::closed, 0};
  }

  void shutdown_write(SocketHandle socket) override { ::shutdown(static_cast<SOCKET>(socket), SD_SEND); }

  void close(SocketHandle socket) override {
    const SOCKET s = static_cast<SOCKET>(socket);
    if (open_.erase(s) != 0) ::closesocket(s);
  }

  void abort(SocketHandle socket) override {
    const SOCKET s = static_cast<SOCKET>(socket);
    if (open_.erase(s) == 0) return;
    linger reset{};
    reset.l_onoff = 1;
    reset.l_linger = 0;
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
    ::closesocket(s);
  }

  bool wait(std::vector<SocketWait>& sockets, bool accepting, std::chrono::milliseconds timeout) override {
    polls_.clear();
    polls_.push_back({wake_, POLLRDNORM, 0});
    polls_.push_back({accepting ? listener_ : INVALID_SOCKET, POLLRDNORM, 0});
    for (const SocketWait& s : sockets) {
      SHORT events = 0;
      if (s.read) events |= POLLRDNORM;
      if (s.write) events |= POLLWRNORM;
      polls_.push_back({events != 0 ? static_cast<SOCKET>(s.socket) : INVALID_SOCKET, events, 0});
    }
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60 * 60 * 1000);
    int n = ::WSAPoll(polls_.data(), static_cast<ULONG>(polls_.size()), static_cast<INT>(ms));
    if (n < 0) n = 0;
    if (polls_[0].revents != 0) {
      char drain[64];
      while (::recv(wake_, drain, sizeof drain, 0) > 0) {
      }
    }
    for (size_t i = 0; i < sockets.size(); ++i) {
      sockets[i].ready = n > 0 && polls_[i + 2].revents != 0;
    }
    return n > 0 && (polls_[1].revents & POLLRDNORM) != 0;
  }

  bool connection_waiting() override {
    WSAPOLLFD listener{listener_, POLLRDNORM, 0};
    return ::WSAPoll(&listener, 1, 0) > 0 && (listener.revents & POLLRDNORM) != 0;
  }

  void wake() override {
    const char byte = 1;
    ::send(wake_, &byte, 1, 0);
  }

 private:
  SOCKET listener_;
  int port_;
  // A UDP socket connected to itself: a datagram sent to it ends the poll.
  SOCKET wake_;
  std::set<SOCKET> open_;
  std::vector<WSAPOLLFD> polls_;
};

sockaddr_in loopback_address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

SOCKET self_connected_udp_socket() {
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in address = loopback_address(0);
  int length = sizeof address;
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !set_non_blocking(s)) {
    ::closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace

Result<std::unique_ptr<LoopbackNetwork>> listen_on_loopback(int port, int backlog, std::chrono::seconds) {
  const std::string where = "cannot listen on 127.0.0.1 port " + std::to_string(port);
  if (port < 0 || port > 65535) return make_error(where);
  WSADATA data;
  if (const int started = ::WSAStartup(MAKEWORD(2, 2), &data); started != 0) {
    return windows_error(static_cast<uint32_t>(started), where + ": ");
  }
  auto fail = [&where](SOCKET s) {
    const int err = ::WSAGetLastError();
    if (s != INVALID_SOCKET) ::closesocket(s);
    ::WSACleanup();
    return windows_error(static_cast<uint32_t>(err), where + ": ");
  };
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return fail(listener);
  // On Windows, address reuse would let another process bind the same port
  // beside us; exclusive use is the safe form there.
  BOOL yes = TRUE;
  ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in address = loopback_address(port);
  int length = sizeof address;
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || !set_non_blocking(listener)) {
    return fail(listener);
  }
  const SOCKET wake = self_connected_udp_socket();
  if (wake == INVALID_SOCKET) return fail(listener);
  return std::unique_ptr<LoopbackNetwork>(
      std::make_unique<Win32LoopbackNetwork>(listener, ntohs(address.sin_port), wake));
}

}  // namespace qb
