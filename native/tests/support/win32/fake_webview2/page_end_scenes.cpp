// The played page's scenes of the program's end: a profile under way while
// the console closes or the session ends, as Windows runs both.
#include "played_page.h"
#include "program_hooks.h"
#include "session_end_play.h"
#include "ui_queue.h"

namespace qb_fake {

namespace {

// The profile applied while the session ends: its first tweak's value
// appears in the registry when its first change is held between its write
// and its history row (the test removes the value before the run).
constexpr const char* kProfileName = "Session end";
const std::vector<std::string> kProfileTweaks = {"startup-delay", "menu-show-delay", "mouse-hover-time",
                                                 "gamebar-tips",  "game-dvr",        "hung-app-timeout"};
// A log-off that another program cancels is cancelled only once the
// change held under way has been made (the test holds each change 1.5 s
// between its registry write and its row): the rest of the profile is then
// left undone, and its answer finds the page gone.
constexpr DWORD kCancelAfterChangeMs = 3000;

bool first_change_written() {
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize",
                      L"StartupDelayInMSec", RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

}  // namespace

void end_process_after(DWORD ms, const char* why) {
  struct Limit {
    DWORD ms;
    const char* why;
  };
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        const Limit limit = *static_cast<Limit*>(p);
        delete static_cast<Limit*>(p);
        Sleep(limit.ms);
        log_event("ended_by_system", {{"after", limit.why}});
        TerminateProcess(GetCurrentProcess(), kEndedBySystem);
        return 0;
      },
      new Limit{ms, why}, 0, nullptr);
  if (thread) CloseHandle(thread);
}

// A profile of several tweaks is created and applied; `then` runs once
// its first change is held between its registry write and its row.
void Page::apply_profile_then(std::function<void()> then) {
  auto self = shared_from_this();
  json args = {{"name", kProfileName}, {"description", "Changes under way while the session ends"},
               {"tweakIds", kProfileTweaks}};
  invoke("create_optimisation_profile", args, [self, then](bool, const std::string&) {
    self->invoke("get_optimisation_profiles", json::object(), [self, then](bool, const std::string& text) {
      std::string id;
      const json list = json::parse(text, nullptr, false);
      if (list.is_array()) {
        for (const json& p : list) {
          if (p.value("name", "") == kProfileName) id = p.value("id", "");
        }
      }
      self->invoke("apply_optimisation_profile", {{"profileId", id}}, nullptr);
      self->wait_until(first_change_written, [then] {
        log_event("first_change_written");
        then();
      });
    });
  });
}

// The console window closing, as Windows delivers it: the process's
// handlers run on a thread of their own, and the process is ended as
// soon as they return, whatever they answer.
void Page::close_console_as_windows_does() {
  using Routine = DWORD(WINAPI*)(void*);
  HMODULE base = GetModuleHandleW(L"kernelbase.dll");
  auto routine = base ? reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(base, "CtrlRoutine"))) : nullptr;
  log_event("console_close_requested", {{"routine", routine != nullptr}});
  if (!routine) return;
  // Windows ends the process a few seconds after the close, whatever its
  // handlers do.
  end_process_after(kSystemEndLimitMs, "the time Windows grants a closed console");
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* r) -> DWORD {
        reinterpret_cast<Routine>(r)(reinterpret_cast<void*>(static_cast<DWORD_PTR>(CTRL_CLOSE_EVENT)));
        log_event("ended_by_system", {{"after", "console handlers returned"}});
        TerminateProcess(GetCurrentProcess(), kEndedBySystem);
        return 0;
      },
      reinterpret_cast<void*>(routine), 0, nullptr);
  if (thread) CloseHandle(thread);
}

// A log-off, as Windows runs it for a program without a console
// (session_end_play.h): every top-level window of the process is asked
// whether the session may end; the engine's browser processes, asked too,
// end; then every window is told that the session ends, or (`cancelled`)
// that another program cancelled it, once the change held under way has
// been made. A program that holds the end up longer than Windows grants
// meets its "preventing sign-out" screen, where the user signs out anyway;
// the process may be ended as soon as the last message has returned.
void Page::end_session_as_windows_does(bool cancelled) {
  log_event("log_off_requested", {{"cancelled_by_another_program", cancelled}});
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        const bool cancelled = p != nullptr;
        const std::vector<HWND> windows = qb_play::top_level_windows_of(GetCurrentProcessId());
        qb_play::ask_session_end(windows);
        log_event("session_end_asked", {{"windows", windows.size()}, {"block_reason", end_block_reason()}});
        HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        run_later(0, [gone] {
          for (const auto& v : all_web_views()) v->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
          SetEvent(gone);
        });
        WaitForSingleObject(gone, kSystemEndLimitMs);
        CloseHandle(gone);
        if (cancelled) {
          Sleep(kCancelAfterChangeMs);
          log_event("log_off_cancelled");
          qb_play::tell_session_end_cancelled(windows);
          log_event("session_end_cancel_told", {{"block_reason", end_block_reason()}});
          return 0;
        }
        Sleep(300);
        const ULONGLONG at = GetTickCount64();
        if (qb_play::tell_session_ends(windows)) {
          log_event("preventing_sign_out_screen", {{"block_reason", end_block_reason()}});
          log_event("ended_by_system", {{"after", "the user signed out anyway"}});
        } else {
          log_event("ended_by_system", {{"after", "session end messages returned"}, {"windows", windows.size()},
                                        {"ms", GetTickCount64() - at}, {"block_reason", end_block_reason()}});
        }
        TerminateProcess(GetCurrentProcess(), kEndedBySystem);
        return 0;
      },
      cancelled ? reinterpret_cast<void*>(1) : nullptr, 0, nullptr);
  if (thread) CloseHandle(thread);
}

}  // namespace qb_fake
