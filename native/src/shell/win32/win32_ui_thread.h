#pragma once
// The thread that runs the GetMessageW loop as the UI thread: jobs are
// queued and a message-only window is woken to run them, so they run
// between the windows' own messages, also while a modal dialog pumps.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/ui_thread_call.h"

namespace qb {

class Win32UiThread : public UiThread {
 public:
  // Construct on the thread that will run the message loop.
  Win32UiThread();
  ~Win32UiThread() override;
  Win32UiThread(const Win32UiThread&) = delete;
  Win32UiThread& operator=(const Win32UiThread&) = delete;

  // False when the message-only window could not be made.
  bool ready() const { return window_ != nullptr; }

  bool is_current() const override { return std::this_thread::get_id() == owner_; }
  bool post(std::function<void()> job) override;

  // After the loop has returned: queued jobs are dropped unrun and later
  // ones refused, so that no caller is left waiting.
  void close();

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_queued();

  std::thread::id owner_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool closed_ = false;
};

}  // namespace qb
