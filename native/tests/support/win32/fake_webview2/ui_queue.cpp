/*
 * Runs queued tasks later on the thread that owns a message-only window. run_later files each task
 * under a fresh timer id, and the window's procedure starts that timer. When the timer fires, the
 * procedure takes the task out under the mutex and runs it. start_ui_queue must run first, on the
 * thread whose message loop will run the tasks.
 */
#include "ui_queue.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "fake_log.h"

namespace qb_fake {

namespace {

HWND queue_window = nullptr;
std::mutex queue_mutex;
std::map<UINT_PTR, std::function<void()>> tasks;
// Ids only grow, so each queued task gets a timer id of its own.
UINT_PTR next_timer = 1;

constexpr UINT kStartTimer = WM_APP + 1;

LRESULT CALLBACK queue_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Posted by run_later from other threads: wparam is the task's id, lparam its delay in ms.
  if (msg == kStartTimer) {
    SetTimer(hwnd, wparam, static_cast<UINT>(lparam), nullptr);
    return 0;
  }
  if (msg == WM_TIMER) {
    // Killed at once so that each timer fires only once.
    KillTimer(hwnd, wparam);
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(queue_mutex);
      auto it = tasks.find(wparam);
      if (it == tasks.end()) return 0;
      task = std::move(it->second);
      tasks.erase(it);
    }
    // Runs outside the lock, so a task may itself call run_later without deadlocking.
    task();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

void start_ui_queue() {
  if (queue_window) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = queue_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QbFakeWebView2Queue";
  RegisterClassW(&wc);
  queue_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!queue_window) log_event("fake_error", {{"what", "no queue window"}, {"error", GetLastError()}});
}

bool ui_queue_started() { return queue_window != nullptr; }

void run_later(unsigned delay_ms, std::function<void()> task) {
  UINT_PTR id;
  {
    std::lock_guard<std::mutex> lock(queue_mutex);
    id = next_timer++;
    tasks[id] = std::move(task);
  }
  // A timer belongs to the window's own thread; other threads ask it.
  // USER_TIMER_MINIMUM is 10 ms; a 0 delay still waits for the loop.
  if (GetWindowThreadProcessId(queue_window, nullptr) == GetCurrentThreadId()) {
    SetTimer(queue_window, id, delay_ms, nullptr);
  } else {
    PostMessageW(queue_window, kStartTimer, id, delay_ms);
  }
}

}  // namespace qb_fake
