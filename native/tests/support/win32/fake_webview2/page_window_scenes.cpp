// The played page's scenes of its window: hangs, hiding, a denser monitor,
// a user's session with it, a navigation under way and two downloads.
#include "played_page.h"
#include "program_hooks.h"
#include "ui_queue.h"
#include "window_watch.h"

namespace qb_fake {

HWND another_programs_window(const wchar_t* class_name, DWORD ex_style, DWORD style, const RECT& at) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name;
  RegisterClassW(&wc);
  HWND other = CreateWindowExW(ex_style, class_name, L"Another program", style | WS_VISIBLE, at.left, at.top,
                               at.right - at.left, at.bottom - at.top, nullptr, nullptr, wc.hInstance, nullptr);
  SetForegroundWindow(other);
  return other;
}

// main's page hangs, and the engine says so every 1.5 s, as the runtime
// does while a hang lasts. The user waits (No); the page answers again;
// it hangs a second time and the user reloads it (Yes).
void Page::hang_twice() {
  auto self = shared_from_this();
  // Only while the hang lasts.
  auto report = [self] {
    if (self->view_->hung()) self->view_->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  };
  answer_next_box_with("No");
  view_->set_hung(true);
  for (unsigned at : {0u, 1500u, 3000u, 4500u}) run_later(at, report);
  run_later(5500, [self] { self->view_->set_hung(false); });
  run_later(6500, [self, report] {
    answer_next_box_with("Yes");
    self->view_->set_hung(true);
    report();
    // Again while the question is still open.
    run_later(100, report);
    run_later(2500, [self] { self->close_main(); });
  });
}

// Another program hides main and the program shows it again (its page
// hands over once more): the view must draw again.
void Page::hide_and_show_again() {
  auto self = shared_from_this();
  HWND main = view_->parent();
  run_later(300, [self, main] {
    log_event("hidden_by_another_program", {{"window", window_name(main)}});
    ShowWindow(main, SW_HIDE);
    run_later(300, [self, main] {
      screenshot_views_of(main, "hidden");
      self->invoke("finish_splash", json::object(), [self](bool, const std::string&) {
        run_later(500, [self] { self->close_main(); });
      });
    });
  });
}

// main is dragged onto a monitor of a higher scale: the system asks it to
// take the same logical size there (WM_DPICHANGED with its suggestion).
void Page::move_to_denser_monitor() {
  auto self = shared_from_this();
  HWND main = view_->parent();
  run_later(300, [self, main] {
    const UINT from = GetDpiForWindow(main) ? GetDpiForWindow(main) : 96;
    const UINT to = from + 48;
    RECT now{};
    GetWindowRect(main, &now);
    RECT suggested{now.left, now.top, now.left + MulDiv(now.right - now.left, to, from),
                   now.top + MulDiv(now.bottom - now.top, to, from)};
    log_event("dpi_change_sent", {{"window", window_name(main)}, {"from", from}, {"to", to},
                                  {"suggested", json::array({suggested.left, suggested.top, suggested.right, suggested.bottom})}});
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    json facts = window_facts(main);
    facts["window"] = window_name(main);
    log_event("after_dpi_change", std::move(facts));
    run_later(300, [self] { self->close_main(); });
  });
}

// A failed download, a question, a minimise and restore, and the focus
// going to another program and back, as a user's session would bring.
void Page::session(std::function<void()> then) {
  auto self = shared_from_this();
  view_->download_from_page(L"report-fails.json", "{}", [self, then](const std::wstring&) {
    run_later(300, [self, then] {
      self->view_->open_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Delete all optimisation history?",
                                      [self, then](const json& result) {
        json fields = result;
        fields["window"] = self->view_->window();
        log_event("script_dialog", std::move(fields));
        self->minimise_and_restore([self, then] { self->focus_elsewhere_and_back(then); });
      });
    });
  });
}

void Page::minimise_and_restore(std::function<void()> then) {
  HWND main = view_->parent();
  log_event("user_minimises", {{"window", view_->window()}});
  ShowWindow(main, SW_MINIMIZE);
  run_later(300, [main, then] {
    screenshot_views_of(main, "minimised");
    log_event("user_restores", {{"window", window_name(main)}});
    ShowWindow(main, SW_RESTORE);
    run_later(300, [main, then] {
      screenshot_views_of(main, "restored");
      then();
    });
  });
}

void Page::focus_elsewhere_and_back(std::function<void()> then) {
  HWND main = view_->parent();
  HWND other = another_programs_window(L"QbFakeWebView2OtherProgram", 0, WS_OVERLAPPEDWINDOW, {0, 0, 300, 200});
  log_event("focus_elsewhere", {{"active", GetActiveWindow() == other}});
  run_later(300, [main, other, then] {
    log_event("focus_back", {{"window", window_name(main)}});
    SetForegroundWindow(main);
    run_later(300, [other, then] {
      DestroyWindow(other);
      then();
    });
  });
}

// An invoke, then a navigation of the page before its answer can come
// back: the answer belongs to the page that is gone and must not reach
// the new one, which counts its ids from 1 again.
void Page::navigate_while_waiting(std::function<void()> then) {
  const uint64_t id = invoke("check_admin", json::object(), nullptr);
  log_event("left_behind",
            {{"window", view_->window()}, {"label", label_}, {"id", id}, {"document", document_}, {"token", token_}});
  view_->navigate_from_page(std::wstring(kOrigin) + L"/dashboard");
  run_later(1500, std::move(then));
}

// The same export twice, as a user saving it again: the second must not
// replace the first.
void Page::download_twice(std::function<void()> then) {
  auto self = shared_from_this();
  const std::wstring name = L"hardware-info.json";
  view_->download_from_page(name, "{\"export\":1}", [self, name, then](const std::wstring& first) {
    self->view_->download_from_page(name, "{\"export\":2}", [self, first, then](const std::wstring& second) {
      std::string kept;
      if (!first.empty()) {
        HANDLE file = CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
          char buf[256];
          DWORD got = 0;
          ReadFile(file, buf, sizeof buf, &got, nullptr);
          kept.assign(buf, got);
          CloseHandle(file);
        }
      }
      log_event("download_readback", {{"window", self->view_->window()}, {"first", to_utf8(first)},
                                      {"second", to_utf8(second)}, {"first_content", kept}});
      then();
    });
  });
}

}  // namespace qb_fake
