#include <windows.h>

#include "platform/sized_thread.h"

namespace qb {
namespace {

DWORD WINAPI run_job(LPVOID raw) {
  (*static_cast<const std::function<void()>*>(raw))();
  return 0;
}

}  // namespace

// The name only helps a debugger on Windows and is left out here.
Result<void> run_on_sized_thread(size_t stack_bytes, const char*, const std::function<void()>& body) {
  HANDLE thread = ::CreateThread(nullptr, stack_bytes, run_job, const_cast<std::function<void()>*>(&body),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return make_error("cannot start a thread");
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return {};
}

}  // namespace qb
