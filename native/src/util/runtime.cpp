#include "util/runtime.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "util/console.h"
#include "util/json_text.h"
#include "util/thread_pool.h"

namespace qb {

namespace {
std::atomic<uint64_t> g_next_id{1};
}

std::string panic_text(uint64_t id, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    // The message is shown as a quoted, escaped string.
    return "task " + std::to_string(id) + " panicked with message " + to_json_text(json(std::string(e.what())));
  } catch (...) {
    return "task " + std::to_string(id) + " panicked";
  }
}

std::string cancelled_text(uint64_t id) { return "task " + std::to_string(id) + " was cancelled"; }

Runtime& Runtime::instance() {
  // Never destroyed: detached threads may still run while the process exits.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

Runtime::Runtime() {
  const size_t cores = std::max(4u, std::thread::hardware_concurrency());
  // Workers start as tasks come, so a command-line run that spawns none
  // starts none, and leave after ten idle seconds. Beyond `cores` running,
  // workers are started only to stand in for tasks that wait for their
  // blocking work (see BlockingWait).
  workers_ = std::make_shared<ThreadPool>(ThreadPool::Options{0, cores + 1024, std::chrono::milliseconds(10000), cores});
  blocking_ = std::make_shared<ThreadPool>(ThreadPool::Options{0, 512, std::chrono::milliseconds(10000)});
}

uint64_t Runtime::next_id() { return g_next_id.fetch_add(1); }

void Runtime::spawn(std::function<void()> task) {
  const uint64_t id = next_id();
  workers_->submit([id, task = std::move(task)] {
    try {
      task();
    } catch (...) {
      write_line(stderr, panic_text(id, std::current_exception()));
    }
  });
}

bool Runtime::submit_blocking(std::function<void()> job) { return blocking_->submit(std::move(job)); }

}  // namespace qb
