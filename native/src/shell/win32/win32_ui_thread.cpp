#include "shell/win32/win32_ui_thread.h"

#include <utility>

namespace qb {

namespace {

constexpr const wchar_t* kClassName = L"QuillbrightUiThread";
constexpr UINT kRunQueued = WM_APP + 1;

}  // namespace

Win32UiThread::Win32UiThread() : owner_(std::this_thread::get_id()) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // a second instance finds the class there already
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32UiThread::~Win32UiThread() {
  close();
  if (window_) DestroyWindow(window_);
}

bool Win32UiThread::post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || !window_) return false;
    jobs_.push_back(std::move(job));
  }
  // One wake-up per job; a wake-up that finds the queue empty costs nothing.
  if (!PostMessageW(window_, kRunQueued, 0, 0)) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The job stays queued for the next wake-up unless the loop is gone.
    if (closed_) return false;
  }
  return true;
}

void Win32UiThread::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    dropped.swap(jobs_);
  }
  // Destroyed outside the lock: a dropped job's destruction wakes its waiter.
}

void Win32UiThread::run_queued() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

LRESULT CALLBACK Win32UiThread::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunQueued) {
    if (auto* self = reinterpret_cast<Win32UiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->run_queued();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace qb
