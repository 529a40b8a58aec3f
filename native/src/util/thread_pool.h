#pragma once
// A pool of threads that take jobs from one queue. With `grow` set, a job
// that finds no idle thread starts a new one (up to `max_threads`); idle
// threads beyond `min_threads` leave after `idle_timeout`.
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
  };
  explicit ThreadPool(Options options);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // False once the pool is shutting down; the job is then dropped.
  bool submit(std::function<void()> job);

 private:
  void start_thread_locked();
  void run_thread();

  Options options_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  size_t threads_ = 0;
  size_t idle_ = 0;
};

}  // namespace qb
