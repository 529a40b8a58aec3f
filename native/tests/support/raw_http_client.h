#pragma once
// A client for the loopback server's tests that sends exactly the bytes it
// is given, when it is told to, over a real socket: half a head, a body
// that never comes, one byte at a time.
#include <chrono>
#include <optional>
#include <string>

namespace qb::test {

struct RawAnswer {
  int status = 0;
  std::string head;  // status line and fields
  std::string body;
  bool closed = false;  // the server closed the connection after it
};

class RawHttpClient {
 public:
  explicit RawHttpClient(int port);
  ~RawHttpClient();
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the server has reset or closed the connection.
  bool send(const std::string& bytes);
  // Closes the sending side only: the server reads the end of the requests,
  // and the answers can still come back.
  void shutdown_sending();
  // Reads one answer (by its Content-Length). None when nothing whole came
  // within `limit`: the test's bound on a hang, never a measure of speed.
  std::optional<RawAnswer> read_answer(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Whether the server closed the connection within `limit`, reading and
  // dropping whatever else it sent.
  bool closed_by_server(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace qb::test
