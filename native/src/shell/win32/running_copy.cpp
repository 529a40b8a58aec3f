#include "shell/win32/running_copy.h"

#include "platform/win32/win32_util.h"

namespace qb {

namespace {

// Private to the class: only another copy of the program posts it.
constexpr UINT kBringForward = WM_APP + 0x51;
// How long a later start looks for the first copy's window: the first copy
// holds its mutex from its first moment, its window comes once the runtime
// has been found.
constexpr int kFindAttempts = 50;
constexpr DWORD kFindInterval = 100;

}  // namespace

bool claim_only_copy(const std::string& identifier) {
  const std::wstring name = L"Local\\" + win32::to_wide(identifier) + L".running";
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // A mutex that cannot be made tells nothing: the program starts as it
  // would without one.
  if (!mutex) return true;
  // Kept open for the life of the process: the system closes it at the end,
  // also when the process ends abnormally.
  if (GetLastError() != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(mutex);
  for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
    if (HWND running = FindWindowW(kRunningCopyClass, nullptr)) {
      // This start is the user's latest action, so it may hand the
      // foreground on; the running copy could not take it by itself.
      DWORD process = 0;
      GetWindowThreadProcessId(running, &process);
      AllowSetForegroundWindow(process);
      PostMessageW(running, kBringForward, 0, 0);
      return false;
    }
    Sleep(kFindInterval);
  }
  return false;
}

RunningCopyWindow::RunningCopyWindow(Events events) : events_(std::move(events)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kRunningCopyClass;
  RegisterClassExW(&wc);
  // Top-level, so that the session's end reaches it; never shown, and a tool
  // window, so that nothing lists it.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kRunningCopyClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            wc.hInstance, nullptr);
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RunningCopyWindow::~RunningCopyWindow() {
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK RunningCopyWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<RunningCopyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  const Events& on = self->events_;
  switch (message) {
    case kBringForward:
      if (on.bring_forward) on.bring_forward();
      return 0;
    case WM_CLOSE:
      // The program's own closing road, not this window's end.
      if (on.close) on.close();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wparam && on.session_ending) on.session_ending();
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace qb
