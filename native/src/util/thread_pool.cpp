#include "util/thread_pool.h"

#include <thread>

namespace qb {

namespace {
// The pool the current thread belongs to, and how deep it is in waits.
thread_local ThreadPool* t_pool = nullptr;
thread_local int t_wait_depth = 0;
}  // namespace

ThreadPool::ThreadPool(Options options) : options_(options) {
  if (options_.running_limit == 0) options_.running_limit = options_.max_threads;
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < options_.min_threads; ++i) start_thread_locked();
}

bool ThreadPool::submit(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  grow_if_needed_locked();
  ready_.notify_one();
  return true;
}

void ThreadPool::grow_if_needed_locked() {
  // Waiting jobs beyond the idle threads each get a new thread, so a job
  // never waits behind long work while the pool may still grow.
  if (jobs_.size() > idle_ && threads_ < options_.max_threads && threads_ - waiting_ < options_.running_limit) {
    start_thread_locked();
  }
}

void ThreadPool::begin_wait() {
  std::lock_guard lock(mutex_);
  ++waiting_;
  grow_if_needed_locked();
}

void ThreadPool::end_wait() {
  std::lock_guard lock(mutex_);
  --waiting_;
}

BlockingWait::BlockingWait() {
  if (t_pool && t_wait_depth++ == 0) {
    pool_ = t_pool;
    pool_->begin_wait();
  }
}

BlockingWait::~BlockingWait() {
  if (!t_pool) return;
  if (--t_wait_depth == 0 && pool_) pool_->end_wait();
}

void ThreadPool::start_thread_locked() {
  ++threads_;
  // The pool lives for the whole process (it is owned by the runtime
  // singleton), so threads are detached rather than joined.
  std::thread([this] { run_thread(); }).detach();
}

void ThreadPool::run_thread() {
  t_pool = this;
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
