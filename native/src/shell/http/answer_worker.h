#pragma once
// One thread that prepares answers the server thread must not wait for
// (files are decompressed from the embedded table, a megabyte or more
// each), so a flood of fetches delays the page's invokes by nothing. Jobs
// run in the order posted; those not begun when it stops are dropped.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qb {

class AnswerWorker {
 public:
  AnswerWorker();
  ~AnswerWorker();
  AnswerWorker(const AnswerWorker&) = delete;
  AnswerWorker& operator=(const AnswerWorker&) = delete;

  // False, and the job dropped, once stopped.
  bool post(std::function<void()> job);
  // Waits for the job under way, drops the rest. Safe to call twice.
  void stop();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qb
