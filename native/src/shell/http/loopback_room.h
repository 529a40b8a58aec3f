#pragma once
// Which connection of a full loopback table makes room for one waiting
// beyond it, and when: the rules LoopbackServerOptions describes, apart
// from the sockets so they can be followed step by step.
#include <cstdint>
#include <map>
#include <optional>

#include "shell/http/loopback_connection.h"
#include "shell/http/loopback_server.h"

namespace qb::loopback {

// When the connection may make room: at once, from a time on, or not while
// it is in its current step.
std::optional<Clock::time_point> room_at(const Connection& c, const LoopbackServerOptions& options);

// The connection that makes room next, whether or not its time has come
// (see room_at); null when none can.
const Connection* next_to_make_room(const std::map<uint64_t, Connection>& connections,
                                    const LoopbackServerOptions& options);

}  // namespace qb::loopback
