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
    // A request naming itself the page's keeps its connection's place.
    handlers.keeps_place = [](const HttpRequestHead& head) { return head.single("X-Page").has_value(); };
    handlers.handle = [this](HttpRequest request, HttpReply reply) {
      std::lock_guard lock(mutex_);
      ++handled_;
      if (request.head.path().starts_with("/hold/")) {
        held_.push_back(reply);
        return;
      }
      HttpResponse res;
      if (request.head.path().starts_with("/shared/")) {
        const size_t size = std::stoul(std::string(request.head.path().substr(8)));
        res.shared_body = std::make_shared<const std::string>(size, 's');
        reply.send(std::move(res));
        return;
      }
      if (request.head.path().starts_with("/big/")) {
        res.body.assign(std::stoul(std::string(request.head.path().substr(5))), 'x');
        reply.send(std::move(res));
        return;
      }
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
  options.silent_hold = 0s;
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

// A full table leaves new connections in the listen queue; each is taken
// in as a slot frees, and its request answered. None is accepted only to be
// closed before its request is read.
TEST_F(LoopbackServerTest, ConnectionsBeyondTheTableWaitAndAreServed) {
  LoopbackServerOptions options;
  options.max_connections = 8;
  options.eviction_grace = 300ms;
  start(options);
  std::vector<std::unique_ptr<RawHttpClient>> clients;
  for (int i = 0; i < 40; ++i) {
    clients.push_back(std::make_unique<RawHttpClient>(port_));
    ASSERT_TRUE(clients.back()->connected());
  }
  // Every connection is made before any sends: the table filled with
  // connections that have not spoken yet.
  for (size_t i = 0; i < clients.size(); ++i) {
    ASSERT_TRUE(clients[i]->send(get("/n" + std::to_string(i), i % 2 == 0 ? "" : "Connection: close\r\n")));
  }
  for (size_t i = 0; i < clients.size(); ++i) {
    auto answer = clients[i]->read_answer();
    ASSERT_TRUE(answer) << "request " << i << " was dropped";
    EXPECT_EQ(answer->body, "/n" + std::to_string(i) + ":");
  }
  EXPECT_EQ(handled(), 40);
}

// Clients asking without pause keep every slot of the table busy, so none
// ever makes room by age; each gives its place up after its share of
// answers, once another waits for one, while the page keeps its own.
TEST_F(LoopbackServerTest, BusyClientsTakeTurnsWithWaitingOnesAndThePageKeepsItsPlace) {
  LoopbackServerOptions options;
  options.max_connections = 3;
  options.answers_per_turn = 3;
  // Only the count decides here, and no connection ever makes room by age.
  options.time_per_turn = std::chrono::hours(1);
  options.eviction_grace = std::chrono::hours(1);
  options.first_request_grace = std::chrono::hours(1);
  start(options);
  RawHttpClient page(port_);
  RawHttpClient first(port_);
  RawHttpClient second(port_);
  // One request from each in turn, the page first: were it not exempt, it
  // would be the first to give its place up.
  auto round = [&](int n) {
    std::vector<bool> closed;
    for (RawHttpClient* c : {&page, &first, &second}) {
      const bool is_page = c == &page;
      if (!c->send(get("/r" + std::to_string(n), is_page ? "X-Page: 1\r\n" : ""))) {
        closed.push_back(true);
        continue;
      }
      auto answer = c->read_answer();
      EXPECT_TRUE(answer) << "round " << n;
      EXPECT_EQ(answer ? answer->body : "", "/r" + std::to_string(n) + ":");
      closed.push_back(answer && answer->closed);
    }
    return closed;
  };
  // Nobody waits: a full table keeps its connections however many answers.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(round(n), (std::vector<bool>{false, false, false})) << "round " << n;

  RawHttpClient waiting(port_);
  ASSERT_TRUE(waiting.send(get("/waiting")));
  // The first busy client answered while another waits gives its place up
  // (the second may too, if answered before the waiting one is taken in:
  // the server cannot tell how many wait); the page keeps its own.
  const std::vector<bool> closed = round(6);
  EXPECT_FALSE(closed[0]) << "the page's connection gave its place up";
  EXPECT_TRUE(closed[1]) << "no busy connection gave its place up";
  auto answer = waiting.read_answer();
  ASSERT_TRUE(answer) << "the waiting client was never served";
  EXPECT_EQ(answer->body, "/waiting:");
  for (int n = 7; n < 10; ++n) {
    ASSERT_TRUE(page.send(get("/p", "X-Page: 1\r\n")));
    auto mine = page.read_answer();
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->closed) << "the page's connection gave its place up";
  }
}

// With the table full and a connection waiting, no step of a connection's
// life keeps its slot: the longest in its step goes, a request read in part
// refused with a status, an answer its client does not read dropped.
TEST_F(LoopbackServerTest, AFullTableMakesRoomFromEveryStepByAge) {
  LoopbackServerOptions options;
  options.max_connections = 4;
  options.eviction_grace = 200ms;
  options.silent_hold = 0s;
  start(options);
  RawHttpClient slow_head(port_);
  ASSERT_TRUE(slow_head.send("GET /x HTTP/1.1\r\nHost: h\r\n"));
  RawHttpClient slow_body(port_);
  ASSERT_TRUE(slow_body.send("POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc"));
  RawHttpClient not_reading(port_);
  ASSERT_TRUE(not_reading.send(get("/big/" + std::to_string(24 << 20))));
  RawHttpClient silent(port_);
  while (handled() < 1) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(300ms);

  // Each page stays connected, so each needs a slot of its own.
  std::vector<std::unique_ptr<RawHttpClient>> pages;
  for (int i = 0; i < 4; ++i) {
    pages.push_back(std::make_unique<RawHttpClient>(port_));
    ASSERT_TRUE(pages.back()->send(get("/page")));
    auto answer = pages.back()->read_answer(5s);
    ASSERT_TRUE(answer) << "page " << i << " found no room";
    EXPECT_EQ(answer->body, "/page:");
  }
  for (RawHttpClient* partial : {&slow_head, &slow_body}) {
    auto refused = partial->read_answer();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_TRUE(partial->closed_by_server());
  }
  EXPECT_TRUE(silent.closed_by_server());
  EXPECT_FALSE(not_reading.read_answer()) << "the answer nobody read was kept whole";
  // The pages were spared: the newest, not the oldest, were kept.
  for (auto& page : pages) {
    ASSERT_TRUE(page->send(get("/again")));
    auto again = page->read_answer(5s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, "/again:");
  }
}

// Behind a table full of connections that never said a word (a local
// flood), a client opening a new connection per request is answered
// without waiting out the grace of those that have spoken, which here is
// longer than the test's bound on each answer. Room comes from the silent
// ones first: a connection partway through its first head keeps its place
// while any is in the table, even though its own time was up before
// theirs; one kept alive after its answer keeps its place too.
TEST_F(LoopbackServerTest, SilentConnectionsMakeRoomFirstAndSoon) {
  LoopbackServerOptions options;
  options.max_connections = 5;
  options.eviction_grace = 60s;
  options.first_request_grace = 300ms;
  options.silent_hold = 0s;
  start(options);
  RawHttpClient mid_request(port_);
  ASSERT_TRUE(mid_request.send("GET /mid HTTP/1.1\r\nHost: h\r\n"));
  RawHttpClient kept_alive(port_);
  ASSERT_TRUE(kept_alive.send(get("/first")));
  ASSERT_TRUE(kept_alive.read_answer(5s));
  // The half-sent head's time is up before the silent ones are even here.
  std::this_thread::sleep_for(400ms);
  std::vector<std::unique_ptr<RawHttpClient>> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<RawHttpClient>(port_));

  // Each stays connected, so each takes a silent one's place.
  std::vector<std::unique_ptr<RawHttpClient>> reloads;
  for (int i = 0; i < 3; ++i) {
    reloads.push_back(std::make_unique<RawHttpClient>(port_));
    const std::string path = "/reload" + std::to_string(i);
    ASSERT_TRUE(reloads.back()->send(get(path)));
    auto answer = reloads.back()->read_answer(10s);
    ASSERT_TRUE(answer) << "request " << i << " waited for a slot";
    EXPECT_EQ(answer->body, path + ":");
  }
  for (auto& s : silent) EXPECT_TRUE(s->closed_by_server(5s));

  ASSERT_TRUE(mid_request.send("\r\n"));
  auto finished = mid_request.read_answer(5s);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->status, 200) << "the half-sent head was taken before the silent connections";
  EXPECT_EQ(finished->body, "/mid:");
  ASSERT_TRUE(kept_alive.send(get("/second")));
  auto again = kept_alive.read_answer(5s);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "/second:");
}

// Connections that never say a word (a local flood) are held back by the
// system rather than handed to the server: they take no place in the table
// and stand in the listen queue ahead of nobody, so a client that sends its
// request is served however long their grace, here longer than the test's
// bound on the answer. One of them that speaks up later is served too.
TEST_F(LoopbackServerTest, SilentConnectionsTakeNoPlace) {
  LoopbackServerOptions options;
  options.max_connections = 2;
  options.eviction_grace = 1h;
  options.first_request_grace = 1h;
  options.head_time_limit = 1h;
  start(options);
  std::vector<std::unique_ptr<RawHttpClient>> silent;
  for (int i = 0; i < 20; ++i) {
    silent.push_back(std::make_unique<RawHttpClient>(port_));
    ASSERT_TRUE(silent.back()->connected());
  }
  for (int i = 0; i < 3; ++i) {
    RawHttpClient newcomer(port_);
    ASSERT_TRUE(newcomer.send(get("/new", "Connection: close\r\n")));
    auto answer = newcomer.read_answer();
    ASSERT_TRUE(answer) << "newcomer " << i << " waited behind the silent connections";
    EXPECT_EQ(answer->body, "/new:");
  }
  ASSERT_TRUE(silent[7]->send(get("/late")));
  auto late = silent[7]->read_answer();
  ASSERT_TRUE(late) << "a connection that spoke late was cut";
  EXPECT_EQ(late->body, "/late:");
}

// A head that trickles in and never ends has only the short grace of a
// connection yet to send its first request, counted from when it was taken
// in: sending more of it buys nothing. A newcomer behind a table of them is
// served long before the grace of a client at work would end (here longer
// than the test's bound), and the oldest is refused with a status.
TEST_F(LoopbackServerTest, HeadsThatNeverEndGiveWayAfterTheShortGrace) {
  LoopbackServerOptions options;
  options.max_connections = 2;
  options.eviction_grace = 1h;
  options.head_time_limit = 1h;
  options.first_request_grace = 100ms;
  start(options);
  RawHttpClient oldest(port_);
  ASSERT_TRUE(oldest.send("GET /slow HTTP/1.1\r\n"));
  RawHttpClient other(port_);
  ASSERT_TRUE(other.send("GET /slow HTTP/1.1\r\n"));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(oldest.send("X-Trickle: 1\r\n"));
  ASSERT_TRUE(other.send("X-Trickle: 1\r\n"));

  RawHttpClient newcomer(port_);
  ASSERT_TRUE(newcomer.send(get("/new")));
  auto answer = newcomer.read_answer(10s);
  ASSERT_TRUE(answer) << "the newcomer waited out the trickling heads";
  EXPECT_EQ(answer->body, "/new:");
  auto refused = oldest.read_answer(5s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(handled(), 1);
}

// The page pauses between its calls for longer than any grace while
// newcomers keep needing a place: its kept-alive connection, the oldest
// idle one in the table, is never the one that makes room.
TEST_F(LoopbackServerTest, ThePagesConnectionIsNeverTakenForRoom) {
  LoopbackServerOptions options;
  options.max_connections = 3;
  options.eviction_grace = 50ms;
  options.first_request_grace = 50ms;
  start(options);
  RawHttpClient page(port_);
  ASSERT_TRUE(page.send(get("/page", "X-Page: 1\r\n")));
  ASSERT_TRUE(page.read_answer(5s));
  // Each stays connected, so each needs a place of its own.
  std::vector<std::unique_ptr<RawHttpClient>> others;
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(100ms);  // past every grace
    others.push_back(std::make_unique<RawHttpClient>(port_));
    ASSERT_TRUE(others.back()->send(get("/other")));
    ASSERT_TRUE(others.back()->read_answer(5s)) << "newcomer " << i << " found no room";
  }
  ASSERT_TRUE(page.send(get("/again", "X-Page: 1\r\n")));
  auto again = page.read_answer(5s);
  ASSERT_TRUE(again) << "the page's connection was taken for room";
  EXPECT_EQ(again->body, "/again:");
  EXPECT_FALSE(again->closed);
}

// Answers their clients do not take are held only up to a bound in total:
// the one whose client has taken nothing for longest goes first.
TEST_F(LoopbackServerTest, UnsentAnswersAreBoundedInTotal) {
  LoopbackServerOptions options;
  options.max_unsent_bytes = 32 << 20;
  start(options);
  const std::string big = get("/big/" + std::to_string(20 << 20));
  RawHttpClient first(port_);
  ASSERT_TRUE(first.send(big));
  while (handled() < 1) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  RawHttpClient second(port_);
  ASSERT_TRUE(second.send(big));
  while (handled() < 2) std::this_thread::sleep_for(1ms);

  RawHttpClient page(port_);
  ASSERT_TRUE(page.send(get("/page")));
  ASSERT_TRUE(page.read_answer());
  auto kept = second.read_answer();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->body.size(), size_t{20} << 20);
  EXPECT_FALSE(first.read_answer()) << "two stalled answers were held beyond the bound";
}

// A body shared with its maker goes out as one kept in the answer does,
// small or large, one after another on a kept-alive connection.
TEST_F(LoopbackServerTest, SharedBodiesGoOutWhole) {
  start();
  RawHttpClient client(port_);
  for (const size_t size : {size_t{0}, size_t{100}, size_t{3} << 20, size_t{100}}) {
    ASSERT_TRUE(client.send(get("/shared/" + std::to_string(size))));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer) << size;
    EXPECT_NE(answer->head.find("Content-Length: " + std::to_string(size) + "\r\n"), std::string::npos) << size;
    EXPECT_EQ(answer->body, std::string(size, 's')) << size;
    EXPECT_FALSE(answer->closed) << size;
  }
}

// A client that asks for several large answers at once and reads none
// costs the server one answer, not as many as the system would take in
// for it: the next request is made only once an answer is out, and the
// system keeps only a bounded part of one. Once the client reads, every
// answer comes, whole.
TEST_F(LoopbackServerTest, AClientThatDoesNotReadIsMadeOneAnswer) {
  start();
  const size_t size = size_t{2} << 20;
  const std::string big = get("/big/" + std::to_string(size));
  RawHttpClient stalled(port_);
  ASSERT_TRUE(stalled.send(big + big + big));
  while (handled() < 1) std::this_thread::sleep_for(1ms);
  // The time a second request would take to be made, many times over.
  for (int i = 0; i < 50 && handled() < 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(handled(), 1) << "answers were made for a client that read none";
  for (int i = 0; i < 3; ++i) {
    auto answer = stalled.read_answer();
    ASSERT_TRUE(answer) << "answer " << i;
    EXPECT_EQ(answer->body.size(), size);
  }
  EXPECT_EQ(handled(), 3);
}

// Requests sent before the client closed its sending side are each
// answered; one it cut short is not waited for.
TEST_F(LoopbackServerTest, RequestsSentBeforeAHalfCloseAreAllAnswered) {
  start();
  struct Case {
    const char* name;
    std::string sent;
    std::vector<std::string> bodies;
  };
  const Case cases[] = {
      {"two at once", get("/1") + post("/2", "ab"), {"/1:", "/2:ab"}},
      {"three, the last one closing", get("/1") + get("/2") + get("/3", "Connection: close\r\n"),
       {"/1:", "/2:", "/3:"}},
      {"the first one's answer later", get("/hold/1") + post("/2", "x"), {"released", "/2:x"}},
      {"the second one cut short", get("/1") + "GET /2 HTTP/1.1\r\nHo", {"/1:"}},
  };
  for (const auto& c : cases) {
    RawHttpClient client(port_);
    ASSERT_TRUE(client.send(c.sent)) << c.name;
    client.shutdown_sending();
    if (c.bodies.front() == "released") {
      while (held() < 1) std::this_thread::sleep_for(1ms);
      release_held();
    }
    for (const auto& body : c.bodies) {
      auto answer = client.read_answer(5s);
      ASSERT_TRUE(answer) << c.name << ": no answer " << body;
      EXPECT_EQ(answer->body, body) << c.name;
    }
    EXPECT_TRUE(client.closed_by_server()) << c.name;
  }
}

// A client sending a body the server refuses from the head reads the
// refusal once it has sent the body: it is not reset halfway through.
TEST_F(LoopbackServerTest, ARefusedLargeBodyStillGetsItsAnswer) {
  LoopbackServerOptions options;
  options.limits.max_body_bytes = 1000;
  start(options);
  const std::string body(10 << 20, 'b');
  const struct {
    const char* path;
    int status;
  } cases[] = {{"/x", 413}, {"/refused", 403}};
  for (const auto& c : cases) {
    RawHttpClient client(port_);
    ASSERT_TRUE(client.send(post(c.path, body))) << c.path << ": reset while sending the body";
    auto answer = client.read_answer();
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status);
  }
  EXPECT_EQ(handled(), 0);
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

// The program's end: an answer made before it is written whole to a client
// that reads it only later; a request whose answer never came is closed
// without one.
TEST_F(LoopbackServerTest, StopAfterAnswersWritesTheAnswersMade) {
  start();
  RawHttpClient answered(port_);
  RawHttpClient unanswered(port_);
  ASSERT_TRUE(answered.send(get("/hold/1")));
  while (held() < 1) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(unanswered.send(get("/hold/2")));
  while (held() < 2) std::this_thread::sleep_for(1ms);
  // Larger than the system keeps for a connection: most of it is written
  // while the server finishes, as the client reads.
  const size_t size = size_t{16} << 20;
  {
    std::lock_guard lock(mutex_);
    HttpResponse res;
    res.body.assign(size, 'a');
    held_.front().send(std::move(res));
  }
  std::thread ending([this] { server_->stop_after_answers(std::chrono::steady_clock::now() + 60s); });
  std::this_thread::sleep_for(100ms);
  auto answer = answered.read_answer();
  ending.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, std::string(size, 'a'));
  EXPECT_TRUE(unanswered.closed_by_server());
  EXPECT_EQ(handled(), 2);
  release_held();  // nobody to answer: must not crash
}

// By its limit the server stops whatever is left, as stop() does.
TEST_F(LoopbackServerTest, StopAfterAnswersEndsByItsLimit) {
  start();
  RawHttpClient stalled(port_);
  ASSERT_TRUE(stalled.send(get("/big/" + std::to_string(size_t{16} << 20))));
  while (handled() < 1) std::this_thread::sleep_for(1ms);
  server_->stop_after_answers(std::chrono::steady_clock::now() + 100ms);
  auto answer = stalled.read_answer(5s);
  EXPECT_FALSE(answer && answer->body.size() == size_t{16} << 20) << "the whole answer went out to a client not reading";
}

}  // namespace
}  // namespace qb
