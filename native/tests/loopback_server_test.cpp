#include "shell/http/loopback_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/raw_http_client.h"

namespace qb {
namespace {

using test::RawHttpClient;
using namespace std::chrono_literals;

std::string get(const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: h\r\n" + extra + "\r\n";
}

std::string post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server whose handler answers "/hold/..." only when the test releases
// the held replies, and everything else at once with the path and body.
class LoopbackServerTest : public ::testing::Test {
 protected:
  void start(LoopbackServerOptions options = {}) {
    LoopbackHandlers handlers;
    handlers.admit = [](const HttpRequestHead& head) -> std::optional<HttpResponse> {
      if (head.path() != "/refused") return std::nullopt;
      HttpResponse no;
      no.status = 403;
      no.body = "no";
      return no;
    };
    handlers.handle = [this](HttpRequest request, HttpReply reply) {
      std::lock_guard lock(mutex_);
      ++handled_;
      if (request.head.path().starts_with("/hold/")) {
        held_.push_back(reply);
        return;
      }
      HttpResponse res;
      res.body = std::string(request.head.path()) + ":" + request.body;
      reply.send(std::move(res));
    };
    server_ = std::make_unique<LoopbackServer>(options, handlers);
    auto port = server_->start();
    ASSERT_TRUE(port.ok()) << port.error_text();
    port_ = *port;
  }
  void TearDown() override {
    if (server_) server_->stop();
  }
  size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  void release_held() {
    std::vector<HttpReply> replies;
    {
      std::lock_guard lock(mutex_);
      replies.swap(held_);
    }
    for (const auto& r : replies) {
      HttpResponse res;
      res.body = "released";
      r.send(res);
      r.send(res);  // a second answer to one request goes nowhere
    }
  }
  int handled() {
    std::lock_guard lock(mutex_);
    return handled_;
  }

  std::unique_ptr<LoopbackServer> server_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<HttpReply> held_;
  int handled_ = 0;
};

TEST_F(LoopbackServerTest, KeptAliveAndPipelinedRequestsAreAnsweredInOrder) {
  start();
  RawHttpClient client(port_);
  ASSERT_TRUE(client.send(get("/one")));
  auto one = client.read_answer();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 200);
  EXPECT_EQ(one->body, "/one:");
  EXPECT_FALSE(one->closed);
  // Two requests in one write, the second with a body.
  ASSERT_TRUE(client.send(get("/two") + post("/three", "abc")));
  auto two = client.read_answer();
  auto three = client.read_answer();
  ASSERT_TRUE(two && three);
  EXPECT_EQ(two->body, "/two:");
  EXPECT_EQ(three->body, "/three:abc");
  ASSERT_TRUE(client.send(get("/four", "Connection: close\r\n")));
  auto four = client.read_answer();
  ASSERT_TRUE(four);
  EXPECT_TRUE(four->closed);
  EXPECT_TRUE(client.closed_by_server());
}

// The server never waits for an answer: requests whose answers are not
// ready yet hold no thread, and others are answered meanwhile.
TEST_F(LoopbackServerTest, AnswersThatAreNotReadyHoldNothingUp) {
  start();
  std::vector<std::unique_ptr<RawHttpClient>> waiting;
  for (int i = 0; i < 100; ++i) {
    waiting.push_back(std::make_unique<RawHttpClient>(port_));
    ASSERT_TRUE(waiting.back()->send(get("/hold/" + std::to_string(i))));
  }
  while (held() < 100) std::this_thread::sleep_for(1ms);
  RawHttpClient cheap(port_);
  ASSERT_TRUE(cheap.send(get("/cheap")));
  auto answer = cheap.read_answer();
  ASSERT_TRUE(answer) << "a cheap request waited behind answers that were not ready";
  EXPECT_EQ(answer->body, "/cheap:");
  EXPECT_EQ(held(), 100u) << "none of the held requests was answered yet";

  release_held();
  for (auto& c : waiting) {
    auto released = c->read_answer();
    ASSERT_TRUE(released);
    EXPECT_EQ(released->body, "released");
  }
}

TEST_F(LoopbackServerTest, SlowClientsRunOutOfTimeWithoutHoldingOthersUp) {
  LoopbackServerOptions options;
  options.head_time_limit = 500ms;
  options.body_time_limit = 500ms;
  options.idle_time_limit = 500ms;
  start(options);

  // Many connections that trickle a head and never finish it.
  std::vector<std::unique_ptr<RawHttpClient>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<RawHttpClient>(port_));
    ASSERT_TRUE(slow.back()->send("GET /slow HTTP/1.1\r\n"));
  }
  RawHttpClient body_never_ends(port_);
  ASSERT_TRUE(body_never_ends.send("POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc"));
  RawHttpClient silent(port_);

  for (int i = 0; i < 3; ++i) {
    RawHttpClient page(port_);
    ASSERT_TRUE(page.send(get("/page")));
    auto answer = page.read_answer();
    ASSERT_TRUE(answer) << "slow connections starved a normal request";
    EXPECT_EQ(answer->body, "/page:");
    for (auto& s : slow) s->send("X-Trickle: 1\r\n");
    std::this_thread::sleep_for(100ms);
  }

  // Past the time limits: a started request is refused, an idle one closed.
  for (auto& s : slow) {
    auto late = s->read_answer();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 408);
    EXPECT_TRUE(s->closed_by_server());
  }
  auto cut = body_never_ends.read_answer();
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->status, 408);
  EXPECT_TRUE(silent.closed_by_server());
  EXPECT_EQ(handled(), 3) << "no unfinished request reached the handler";
}

TEST_F(LoopbackServerTest, BodiesAreRefusedFromTheHeadAlone) {
  LoopbackServerOptions options;
  options.limits.max_body_bytes = 1000;
  start(options);
  struct Case {
    const char* name;
    std::string head;
    int status;
  };
  const Case cases[] = {
      {"refused by admission", "POST /refused HTTP/1.1\r\nHost: h\r\nContent-Length: 900\r\n\r\n", 403},
      {"chunked", "POST /x HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"chunked, refused by admission", "POST /refused HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n", 403},
      {"too long", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1001\r\n\r\n", 413},
      {"far too long", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1073741824\r\n\r\n", 413},
      {"two lengths", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
      {"signed length", "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: +5\r\n\r\n", 400},
      {"head too large", "GET /x HTTP/1.1\r\nA: " + std::string(20000, 'a') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    RawHttpClient client(port_);
    // Only the head is sent: the answer cannot wait for a body.
    ASSERT_TRUE(client.send(c.head)) << c.name;
    auto answer = client.read_answer();
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_TRUE(answer->closed) << c.name;
  }
  EXPECT_EQ(handled(), 0);

  // At the limit the body is read and handled.
  RawHttpClient client(port_);
  ASSERT_TRUE(client.send(post("/x", std::string(1000, 'b'))));
  auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "/x:" + std::string(1000, 'b'));
}

TEST_F(LoopbackServerTest, StopDropsAnswersStillToCome) {
  start();
  RawHttpClient client(port_);
  ASSERT_TRUE(client.send(get("/hold/1")));
  while (held() < 1) std::this_thread::sleep_for(1ms);
  server_->stop();
  EXPECT_TRUE(client.closed_by_server());
  release_held();  // nobody to answer: must not crash
}

}  // namespace
}  // namespace qb
