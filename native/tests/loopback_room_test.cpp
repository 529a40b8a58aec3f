#include "shell/http/loopback_room.h"

#include <gtest/gtest.h>

#include <vector>

namespace qb::loopback {
namespace {

using namespace std::chrono_literals;

// A table at the moment `t0`, whose connections are made up as the server
// thread would have them.
class LoopbackRoomTest : public ::testing::Test {
 protected:
  LoopbackRoomTest() {
    options.eviction_grace = 1000ms;
    options.first_request_grace = 250ms;
  }

  // Taken in at `joined`; `spoke_at` set: it has sent part of its first head
  // since then.
  Connection& opening(Clock::time_point joined, std::optional<Clock::time_point> spoke_at = std::nullopt) {
    Connection& c = add(Phase::head);
    c.joined = joined;
    c.since = spoke_at.value_or(joined);
    c.spoke = c.request_started = spoke_at.has_value();
    return c;
  }
  // Had a request answered and waits for its next since `idle_from`.
  Connection& kept_alive(Clock::time_point idle_from) {
    Connection& c = add(Phase::head);
    c.joined = t0 - 10s;
    c.since = idle_from;
    c.spoke = true;
    c.answers = 1;
    return c;
  }
  Connection& add(Phase phase) {
    Connection c;
    c.id = next_id++;
    c.phase = phase;
    c.joined = c.since = c.written_at = t0 - 10s;
    return table.emplace(c.id, c).first->second;
  }
  uint64_t next() const {
    const Connection* c = next_to_make_room(table, options);
    return c ? c->id : 0;
  }

  const Clock::time_point t0 = Clock::now();
  LoopbackServerOptions options;
  std::map<uint64_t, Connection> table;
  uint64_t next_id = 1;
};

// The page's connection keeps its place whatever it is doing and however
// long it has paused between calls, while any other connection could make
// room, even one whose time is yet to come, or one whose request the
// handler has (its room comes once it is answered). A request the handler
// has never makes room itself.
TEST_F(LoopbackRoomTest, ThePagesConnectionMakesRoomOnlyWhenNoOtherCan) {
  Connection& page = kept_alive(t0 - 1h);
  page.keeps_place = true;
  Connection& handled = add(Phase::handling);
  const Connection& newcomer = opening(t0);
  EXPECT_EQ(room_at(handled, options), std::nullopt);
  for (Phase phase : {Phase::head, Phase::body, Phase::writing}) {
    page.phase = phase;
    EXPECT_EQ(next(), newcomer.id) << "the page's connection made room";
  }
  table.erase(newcomer.id);
  page.phase = Phase::head;
  EXPECT_EQ(next(), 0u) << "the page's connection made room before another client's request was answered";
  // A table of the page's connections and of its requests the handler has.
  handled.keeps_place = true;
  EXPECT_EQ(next(), page.id);
  EXPECT_EQ(room_at(page, options), t0 - 1h + 1000ms);
  table.erase(page.id);
  EXPECT_EQ(next(), 0u);
}

// The grace of a connection yet to send its first head runs from when it
// was taken in: beginning the head late buys no more time, and the time is
// the short one whether anything has arrived or not.
TEST_F(LoopbackRoomTest, TheFirstRequestsGraceRunsFromTheTakingIn) {
  const Connection& silent = opening(t0);
  const Connection& late_head = opening(t0, t0 + 240ms);
  EXPECT_EQ(room_at(silent, options), t0 + 250ms);
  EXPECT_EQ(room_at(late_head, options), t0 + 250ms);
  // A connection that has had a request read keeps the long grace, from
  // the start of its step.
  const Connection& next_request = kept_alive(t0);
  EXPECT_EQ(room_at(next_request, options), t0 + 1000ms);
  // Never longer than a speaker's.
  options.first_request_grace = 5s;
  EXPECT_EQ(room_at(silent, options), t0 + 1000ms);
}

// Room comes from a closing connection first, then from silent ones, then
// from those partway through their first head, then from the rest; within
// each, the one whose time comes first. A connection of a later kind is
// not taken because its time came sooner.
TEST_F(LoopbackRoomTest, RoomComesFromSilentConnectionsFirst) {
  const Connection& idle = kept_alive(t0 - 5s);
  const Connection& partial_old = opening(t0 - 2s, t0 - 2s);
  const Connection& partial = opening(t0 - 1s, t0 - 900ms);
  const Connection& silent_young = opening(t0);
  const Connection& silent = opening(t0 - 100ms);
  const Connection& closing = add(Phase::lingering);
  Connection& page = kept_alive(t0 - 1h);
  page.keeps_place = true;
  const std::vector<uint64_t> expected{closing.id, silent.id,  silent_young.id,
                                       partial_old.id, partial.id, idle.id, page.id};
  std::vector<uint64_t> order;
  while (const uint64_t id = next()) {
    order.push_back(id);
    table.erase(id);
  }
  EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace qb::loopback
