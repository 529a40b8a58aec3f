#include "util/thread_pool.h"

#include <thread>

namespace qb {

ThreadPool::ThreadPool(Options options) : options_(options) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < options_.min_threads; ++i) start_thread_locked();
}

bool ThreadPool::submit(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  // Waiting jobs beyond the idle threads each get a new thread, so a job
  // never waits behind long work while the pool may still grow.
  if (jobs_.size() > idle_ && threads_ < options_.max_threads) start_thread_locked();
  ready_.notify_one();
  return true;
}

void ThreadPool::start_thread_locked() {
  ++threads_;
  // The pool lives for the whole process (it is owned by the runtime
  // singleton), so threads are detached rather than joined.
  std::thread([this] { run_thread(); }).detach();
}

void ThreadPool::run_thread() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    const bool got = ready_.wait_for(lock, options_.idle_timeout, [this] { return !jobs_.empty(); });
    --idle_;
    if (!got) {
      if (threads_ > options_.min_threads) {
        --threads_;
        return;
      }
      continue;
    }
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace qb
