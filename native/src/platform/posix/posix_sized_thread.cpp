#include <pthread.h>

#include "platform/sized_thread.h"

namespace qb {
namespace {

struct ThreadJob {
  const std::function<void()>* body;
  const char* name;
};

void* run_job(void* raw) {
  auto* job = static_cast<ThreadJob*>(raw);
  pthread_setname_np(pthread_self(), job->name);
  (*job->body)();
  return nullptr;
}

}  // namespace

Result<void> run_on_sized_thread(size_t stack_bytes, const char* name, const std::function<void()>& body) {
  ThreadJob job{&body, name};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return make_error("cannot prepare a thread");
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                       pthread_create(&thread, &attr, run_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return make_error("cannot start a thread");
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace qb
