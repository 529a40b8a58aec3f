#pragma once
// The way back to the client of one request, for whichever thread makes
// its answer.
#include <cstdint>
#include <memory>

#include "shell/http/http_response.h"

namespace qb {

struct ReplyMailbox;
struct ReplyState;

// Copies share one answer: the first send() is written, later ones are
// ignored, as is an answer to a client that has gone. Safe from any thread.
class HttpReply {
 public:
  void send(HttpResponse response) const;
  // Blocks while answers made elsewhere and not yet taken by the server
  // thread hold more than a few megabytes; returns at once when the server
  // has stopped. For a producer that makes answers
  // faster than clients take them (the file worker), so that their bodies
  // wait within the bound instead of piling up before it applies.
  void wait_for_room() const;
  // False once the client has gone (or the server stopped): an answer that
  // costs something to make need not be made. Safe from any thread.
  bool wanted() const;

 private:
  friend class LoopbackServer;
  std::shared_ptr<ReplyMailbox> mailbox_;
  uint64_t connection_ = 0;
  std::shared_ptr<ReplyState> state_;
};

}  // namespace qb
