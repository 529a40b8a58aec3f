#pragma once
// The browser's own work runs later on the host's UI thread, as the real
// runtime calls its handlers: from the thread's message loop, never inside
// the call that asked for it. A message-only window of the fake carries a
// timer per queued task.
#include <functional>

namespace qb_fake {

// Creates the queue's window on the calling thread (the host's UI thread);
// once.
void start_ui_queue();

// True once the queue's window exists.
bool ui_queue_started();

// Runs `task` on the UI thread after `delay_ms`, from its message loop.
void run_later(unsigned delay_ms, std::function<void()> task);

}  // namespace qb_fake
