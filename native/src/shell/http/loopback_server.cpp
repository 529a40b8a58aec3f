/*
 * Starts and stops the loopback server's one serving thread. start opens the listening socket,
 * hands it to a new Loop and runs that loop on its own thread; each stop sets a flag on the loop,
 * wakes its network wait so the flag is seen, and joins the thread before the loop is freed.
 */
#include "shell/http/loopback_server.h"

#include "shell/http/loopback_loop.h"

namespace qb {

LoopbackServer::LoopbackServer(LoopbackServerOptions options, LoopbackHandlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)) {}

LoopbackServer::~LoopbackServer() { stop(); }

Result<int> LoopbackServer::start() {
  if (loop_) return make_error("the loopback server is already running");
  auto network = listen_on_loopback(options_.port, options_.backlog, options_.silent_hold);
  if (!network) return network.error();
  const int port = (*network)->port();
  loop_ = std::make_unique<Loop>(options_, handlers_, std::move(*network));
  loop_->thread = std::thread([loop = loop_.get()] { loop->run(); });
  return port;
}

void LoopbackServer::stop_after_answers(std::chrono::steady_clock::time_point until) {
  if (!loop_) return;
  loop_->finish_by = until;
  loop_->finishing.store(true);
  loop_->network->wake();
  if (loop_->thread.joinable()) loop_->thread.join();
  // The thread has been joined by now, so stop() only sets its flag and frees the loop.
  stop();
}

void LoopbackServer::stop() {
  if (!loop_) return;
  loop_->stopping.store(true);
  loop_->network->wake();
  if (loop_->thread.joinable()) loop_->thread.join();
  loop_.reset();
}

}  // namespace qb
