#include "shell/win32/running_copy.h"

#include <tlhelp32.h>

#include <string>

#include "platform/win32/win32_util.h"

namespace qb {

namespace {

// Private to the class: only another copy of the program sends it.
constexpr UINT kBringForward = WM_APP + 0x51;
// What the running copy answers once it has brought its window forward.
constexpr LRESULT kBroughtForward = 0x51;
// The installer's question (quillbright.nsi names it too): how many other
// processes run this program's file. Answered with one more than that, so
// that 0 stays "no answer".
constexpr UINT kCountOtherCopies = WM_APP + 0x52;
// How long a later start waits for the first copy in all: for its window
// (the first copy holds its mutex from its first moment, its window comes
// once the runtime has been found) and for its answer.
constexpr ULONGLONG kAnswerLimitMs = 5000;
constexpr DWORD kFindInterval = 100;

}  // namespace

OtherCopy claim_only_copy(const std::string& identifier) {
  const std::wstring name = L"Local\\" + win32::to_wide(identifier) + L".running";
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // A mutex that cannot be made tells nothing: the program starts as it
  // would without one.
  if (!mutex) return OtherCopy::none;
  // Kept open for the life of the process: the system closes it at the end,
  // also when the process ends abnormally.
  if (GetLastError() != ERROR_ALREADY_EXISTS) return OtherCopy::none;
  CloseHandle(mutex);
  const ULONGLONG until = GetTickCount64() + kAnswerLimitMs;
  for (;;) {
    if (HWND running = FindWindowW(kRunningCopyClass, nullptr)) {
      // This start is the user's latest action, so it may hand the
      // foreground on; the running copy could not take it by itself.
      DWORD process = 0;
      GetWindowThreadProcessId(running, &process);
      AllowSetForegroundWindow(process);
      const ULONGLONG now = GetTickCount64();
      const UINT wait = now < until ? static_cast<UINT>(until - now) : 1;
      DWORD_PTR answer = 0;
      // A copy whose loop is stuck would leave this start waiting, and the
      // user looking at nothing: it is told after the limit instead.
      const LRESULT sent = SendMessageTimeoutW(running, kBringForward, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, wait,
                                               &answer);
      return sent != 0 && answer == static_cast<DWORD_PTR>(kBroughtForward) ? OtherCopy::brought_forward
                                                                             : OtherCopy::not_answering;
    }
    if (GetTickCount64() >= until) return OtherCopy::not_answering;
    Sleep(kFindInterval);
  }
}

unsigned other_processes_of_this_program() {
  std::wstring own(32768, L'\0');
  own.resize(GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
  const size_t slash = own.find_last_of(L"\\/");
  const std::wstring own_name = slash == std::wstring::npos ? own : own.substr(slash + 1);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (own.empty() || snapshot == INVALID_HANDLE_VALUE) return 0;
  unsigned count = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId() || _wcsicmp(entry.szExeFile, own_name.c_str()) != 0) continue;
    // The same name may be another program's: only the same file counts.
    // A process that cannot be asked is not counted; the installer then
    // finds the file held once this copy is closed, as without the answer.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process, 0, path.data(), &size) &&
        CompareStringOrdinal(path.c_str(), static_cast<int>(size), own.c_str(), static_cast<int>(own.size()), TRUE) ==
            CSTR_EQUAL) {
      ++count;
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return count;
}

std::string other_copy_not_answering_text() {
  return "Quillbright is already running, but it does not answer.\n\nWait a moment and start it again. If it "
         "still does not answer, end quillbright.exe in Task Manager (Details), then start Quillbright again.";
}

RunningCopyWindow::RunningCopyWindow(Events events) : events_(std::move(events)) {
  // Top-level, so that the session's end and the installer reach it.
  window_ = win32::create_hidden_window(kRunningCopyClass, window_proc);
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
      return kBroughtForward;
    case kCountOtherCopies:
      return 1 + static_cast<LRESULT>(other_processes_of_this_program());
    case WM_CLOSE:
      // The program's own closing road, not this window's end.
      if (on.close) on.close();
      return 0;
    case WM_QUERYENDSESSION:
      if (on.session_end_asked) on.session_end_asked();
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) {
        if (on.session_ending) on.session_ending();
      } else if (on.session_end_cancelled) {
        on.session_end_cancelled();
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace qb
