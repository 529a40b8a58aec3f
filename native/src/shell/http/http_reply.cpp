#include "shell/http/http_reply.h"

#include "shell/http/loopback_mailbox.h"

namespace qb {

bool HttpReply::wanted() const { return state_ && !state_->abandoned.load(); }

void HttpReply::wait_for_room() const {
  if (!mailbox_) return;
  std::unique_lock lock(mailbox_->mutex);
  mailbox_->room.wait(lock, [this] { return !mailbox_->network || mailbox_->pending_bytes < mailbox_->room_limit; });
}

void HttpReply::send(HttpResponse response) const {
  if (!mailbox_) return;
  std::lock_guard lock(mailbox_->mutex);
  if (state_->sent || !mailbox_->network) return;
  state_->sent = true;
  mailbox_->pending_bytes += body_size(response);
  mailbox_->pending.push_back({connection_, std::move(response)});
  mailbox_->has_pending.store(true);
  mailbox_->network->wake();
}

}  // namespace qb
