#pragma once
// The asynchronous runtime: command tasks run on a set of worker threads, as
// many at work at once as the machine has cores, long work on a blocking
// pool that grows on demand. Every task and
// blocking job takes its id from one process-wide counter, so failure texts
// name a job unambiguously.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "util/result.h"
#include "util/thread_pool.h"

namespace qb {

// Texts of a job that ended by an escaping exception.
std::string panic_text(uint64_t id, const std::exception_ptr& failure);
std::string cancelled_text(uint64_t id);

class Runtime {
 public:
  static Runtime& instance();

  uint64_t next_id();

  // Starts a detached task on a worker thread. An exception that escapes it
  // is reported on standard error with the failed-task text.
  void spawn(std::function<void()> task);

  // Runs `work` on the blocking pool and waits for it. An escaping exception
  // becomes the error "task {id} panicked with message ...".
  template <class F>
  auto run_blocking(F&& work) -> Result<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    const uint64_t id = next_id();
    const bool queued = submit_blocking([promise, work = std::forward<F>(work)]() mutable {
      // What the work holds (the application's state, say) is let go before
      // its waiter wakes: the waiter may then hold the last reference and end
      // the process, which must not find a pool thread still owning it (a
      // database left open, or closed while the process is ending).
      std::optional<std::decay_t<F>> held(std::move(work));
      try {
        if constexpr (std::is_void_v<T>) {
          (*held)();
          held.reset();
          promise->set_value();
        } else {
          T value = (*held)();
          held.reset();
          promise->set_value(std::move(value));
        }
      } catch (...) {
        held.reset();
        promise->set_exception(std::current_exception());
      }
    });
    if (!queued) return make_error(cancelled_text(id));
    // A command task awaiting its blocking work gives its worker up, as an
    // awaiting task would: the tasks queued behind it go on meanwhile.
    BlockingWait waiting;
    try {
      if constexpr (std::is_void_v<T>) {
        future.get();
        return Result<T>();
      } else {
        return Result<T>(future.get());
      }
    } catch (const std::future_error&) {
      return make_error(cancelled_text(id));
    } catch (...) {
      return make_error(panic_text(id, std::current_exception()));
    }
  }

 private:
  Runtime();
  bool submit_blocking(std::function<void()> job);

  std::shared_ptr<ThreadPool> workers_;
  std::shared_ptr<ThreadPool> blocking_;
};

}  // namespace qb
