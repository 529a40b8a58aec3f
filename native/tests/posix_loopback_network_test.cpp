#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/loopback_network.h"
#include "shell/http/loopback_server.h"

namespace qb {
namespace {

using namespace std::chrono_literals;

int connect_without_waiting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return fd;
}

// A burst of connections arriving while the server is busy waits in the
// listen queue instead of being dropped (the system default holds five).
TEST(PosixLoopbackNetwork, TheListenQueueHoldsABurstOfConnections) {
  auto network = listen_on_loopback(0, kLoopbackListenBacklog);
  ASSERT_TRUE(network.ok()) << network.error_text();
  std::vector<int> clients;
  for (int i = 0; i < 200; ++i) clients.push_back(connect_without_waiting((*network)->port()));
  // Nobody accepts; a connection the queue had no room for stays unconnected
  // (its handshake is dropped and retried a second later, and dropped again).
  size_t connected = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::vector<bool> done(clients.size(), false);
  while (connected < clients.size() && std::chrono::steady_clock::now() < deadline) {
    for (size_t i = 0; i < clients.size(); ++i) {
      if (done[i]) continue;
      pollfd p{clients[i], POLLOUT, 0};
      if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
        done[i] = true;
        ++connected;
      }
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(connected, clients.size());
  size_t accepted = 0;
  while ((*network)->accept().socket) ++accepted;
  EXPECT_EQ(accepted, clients.size());
  for (int fd : clients) ::close(fd);
}

// Answers go out at once on a kept-alive connection, not after the peer's
// delayed acknowledgement.
TEST(PosixLoopbackNetwork, AcceptedConnectionsSendWithoutDelay) {
  auto network = listen_on_loopback(0, 8);
  ASSERT_TRUE(network.ok());
  const int client = connect_without_waiting((*network)->port());
  std::vector<SocketWait> none;
  ASSERT_TRUE((*network)->wait(none, true, 5000ms));
  auto socket = (*network)->accept().socket;
  ASSERT_TRUE(socket);
  int no_delay = 0;
  socklen_t size = sizeof no_delay;
  ASSERT_EQ(::getsockopt(static_cast<int>(*socket), IPPROTO_TCP, TCP_NODELAY, &no_delay, &size), 0);
  EXPECT_NE(no_delay, 0);
  ::close(client);
}

// The server asks between answers whether anyone waits beyond its table;
// the answer follows the queue, and asking takes nobody out of it.
TEST(PosixLoopbackNetwork, TellsWhetherAConnectionWaitsWithoutTakingIt) {
  auto network = listen_on_loopback(0, 8);
  ASSERT_TRUE(network.ok());
  EXPECT_FALSE((*network)->connection_waiting());
  const int client = connect_without_waiting((*network)->port());
  std::vector<SocketWait> none;
  ASSERT_TRUE((*network)->wait(none, true, 5000ms));
  EXPECT_TRUE((*network)->connection_waiting());
  EXPECT_TRUE((*network)->connection_waiting());
  auto socket = (*network)->accept().socket;
  ASSERT_TRUE(socket);
  EXPECT_FALSE((*network)->connection_waiting());
  ::close(client);
}

TEST(PosixLoopbackNetwork, WakeEndsAWaitFromAnotherThread) {
  auto network = listen_on_loopback(0, 8);
  ASSERT_TRUE(network.ok());
  std::thread waker([&] {
    std::this_thread::sleep_for(50ms);
    (*network)->wake();
  });
  std::vector<SocketWait> none;
  // Without the wake-up this would wait for the full hour.
  EXPECT_FALSE((*network)->wait(none, true, std::chrono::hours(1)));
  waker.join();
}

TEST(PosixLoopbackNetwork, APortInUseIsRefusedWithTheReason) {
  auto first = listen_on_loopback(0, 8);
  ASSERT_TRUE(first.ok());
  auto second = listen_on_loopback((*first)->port(), 8);
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.error_text().find("(os error 98)"), std::string::npos) << second.error_text();
}

}  // namespace
}  // namespace qb
