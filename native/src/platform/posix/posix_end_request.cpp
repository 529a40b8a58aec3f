#include <pthread.h>
#include <signal.h>

#include "platform/end_request.h"

namespace qb {
namespace {

sigset_t end_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void catch_end_requests() {
  // Blocked in the first thread, so every thread started later inherits the
  // mask and the request reaches sigwait below rather than a worker.
  const sigset_t signals = end_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// A session's end reaches the process as a termination signal.
void hear_session_end() {}

void wait_for_end_request() {
  const sigset_t signals = end_signals();
  int received = 0;
  sigwait(&signals, &received);
  request_end();
}

}  // namespace qb
