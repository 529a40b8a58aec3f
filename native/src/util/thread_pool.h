#pragma once
// A pool of threads that take jobs from one queue. A job that finds no idle
// thread starts a new one while fewer than `running_limit` threads are at
// work (and at most `max_threads` exist); idle threads beyond `min_threads`
// leave after `idle_timeout`.
//
// A thread that waits for another job's result inside a BlockingWait is not
// at work: while it waits, the pool may start another thread, so the jobs
// queued behind it keep moving instead of waiting for it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace qb {

class ThreadPool {
 public:
  struct Options {
    size_t min_threads = 1;
    size_t max_threads = 1;
    std::chrono::milliseconds idle_timeout{10000};
    // Threads at work at once, not counting those inside a BlockingWait;
    // 0 means max_threads.
    size_t running_limit = 0;
  };
  explicit ThreadPool(Options options);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // False once the pool is shutting down; the job is then dropped.
  bool submit(std::function<void()> job);

 private:
  friend class BlockingWait;
  void start_thread_locked();
  void grow_if_needed_locked();
  void run_thread();
  void begin_wait();
  void end_wait();

  Options options_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  size_t threads_ = 0;
  size_t idle_ = 0;
  size_t waiting_ = 0;
};

// Marks the current thread, for as long as the object lives, as waiting for
// work that runs elsewhere (see ThreadPool). Does nothing on a thread that
// belongs to no pool, and only the outermost of nested waits counts.
class BlockingWait {
 public:
  BlockingWait();
  ~BlockingWait();
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;

 private:
  ThreadPool* pool_ = nullptr;
};

}  // namespace qb
