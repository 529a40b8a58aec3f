#include "shell/http/loopback_room.h"

#include <algorithm>
#include <tuple>

namespace qb::loopback {

namespace {

// How long the connection has waited in its step; for an answer being
// written, since its client last took some of it, so a page fetching a
// large file is not taken for a client that reads nothing.
Clock::time_point idle_since(const Connection& c) { return c.phase == Phase::writing ? c.written_at : c.since; }

// No request of it has been read whole yet: it has sent nothing, or part
// of a head. Such a connection is only a promise so far.
bool opening(const Connection& c) { return c.phase == Phase::head && c.answers == 0; }

// Which connection goes first: a lingering one (its answer is out), then
// one that has sent nothing, then one partway through its first head,
// then one that has had a request read, and the page's own last of all:
// only a table holding nothing else that could make room, now or once
// answered (many clients with the token, the page's tests), takes from it,
// or a page that paused between calls would wait out a flood in the listen
// queue.
constexpr int rank_of_the_page = 4;

int rank(const Connection& c) {
  if (c.phase == Phase::lingering) return 0;
  if (c.keeps_place) return rank_of_the_page;
  if (opening(c)) return c.spoke ? 2 : 1;
  return 3;
}

}  // namespace

std::optional<Clock::time_point> room_at(const Connection& c, const LoopbackServerOptions& options) {
  if (c.phase == Phase::lingering) return Clock::time_point::min();
  if (c.phase == Phase::handling) return std::nullopt;
  // From when it was taken in, not from its first byte: a head begun late
  // buys no more time than silence.
  if (opening(c)) return c.joined + std::min(options.first_request_grace, options.eviction_grace);
  return idle_since(c) + options.eviction_grace;
}

const Connection* next_to_make_room(const std::map<uint64_t, Connection>& connections,
                                    const LoopbackServerOptions& options) {
  // By rank, and within a rank the one whose time comes first. A later
  // rank is not taken because its time came sooner: while a silent
  // connection is in the table, one that has begun a request keeps its
  // place, and while any other is, the page's own keeps it.
  //
  // Nor is the page's own taken while a request of another client is with
  // the handler: that one's room comes once it is answered, and the page,
  // having lost its connection, would wait out the listen queue.
  const Connection* chosen = nullptr;
  std::tuple<int, Clock::time_point, uint64_t> chosen_key;
  bool room_to_come = false;
  for (const auto& [id, c] : connections) {
    const std::optional<Clock::time_point> at = room_at(c, options);
    if (!at) {
      room_to_come = room_to_come || !c.keeps_place;
      continue;
    }
    const std::tuple<int, Clock::time_point, uint64_t> key{rank(c), *at, id};
    if (!chosen || key < chosen_key) {
      chosen = &c;
      chosen_key = key;
    }
  }
  if (chosen && std::get<0>(chosen_key) == rank_of_the_page && room_to_come) return nullptr;
  return chosen;
}

}  // namespace qb::loopback
