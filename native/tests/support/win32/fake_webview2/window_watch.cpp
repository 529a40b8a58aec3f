#include "window_watch.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "com_support.h"
#include "fake_browser.h"
#include "ui_queue.h"

namespace qb_fake {

namespace {

constexpr const wchar_t* kDialogClass = L"#32770";
std::mutex watch_mutex;
std::map<HWND, std::string> names;
std::set<DWORD> hooked_threads;
int created_count = 0;
std::deque<std::string> box_answers;
// The parent of message-only windows as a creation hook sees it: some
// systems hand over HWND_MESSAGE itself, others the window behind it.
HWND message_parent = HWND_MESSAGE;

HWND find_message_parent() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!probe) return HWND_MESSAGE;
  HWND parent = GetAncestor(probe, GA_PARENT);
  DestroyWindow(probe);
  return parent ? parent : HWND_MESSAGE;
}

std::string name_of(HWND hwnd) {
  std::lock_guard<std::mutex> lock(watch_mutex);
  auto it = names.find(hwnd);
  return it == names.end() ? std::string() : it->second;
}

std::wstring class_of(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

bool is_top_level(HWND hwnd, const CREATESTRUCTW* cs) {
  if (cs->style & WS_CHILD) return false;
  if (cs->hwndParent == HWND_MESSAGE || cs->hwndParent == message_parent) return false;
  // Windows the system makes for every thread that has one.
  const std::wstring cls = class_of(hwnd);
  return cls != L"IME" && cls != L"MSCTFIME UI" && cls != kDialogClass && cls.rfind(L"QbFakeWebView2", 0) != 0;
}

// The names of the watched windows that are visible and lie above `box` in
// the z-order: a user could not see or answer the box under them.
json windows_above(HWND box) {
  json above = json::array();
  for (HWND w = GetWindow(box, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    if (!IsWindowVisible(w)) continue;
    if (auto name = name_of(w); !name.empty()) above.push_back(name);
  }
  return above;
}

struct BoxButton {
  HWND hwnd;
  int id;
  std::string text;  // without its "&"
};

std::vector<BoxButton> buttons_of(HWND box) {
  std::vector<BoxButton> found;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM list) -> BOOL {
        if (class_of(child) != L"Button" || !IsWindowVisible(child)) return TRUE;
        wchar_t text[128] = {};
        GetWindowTextW(child, text, 128);
        std::string plain;
        for (char c : to_utf8(text)) {
          if (c != '&') plain += c;
        }
        reinterpret_cast<std::vector<BoxButton>*>(list)->push_back({child, GetDlgCtrlID(child), plain});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A message box of the host, as a user would meet it: what it says, whose
// it is, whether anything of the host covers it and whether it opened
// inside a handler of the engine; then the user presses a button: the one
// asked for, else its first (OK).
void answer_message_box(HWND box, bool opened_in_handler) {
  if (!IsWindow(box)) return;
  wchar_t text[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 2048);
  HWND owner = GetWindow(box, GW_OWNER);
  const LONG_PTR ex = GetWindowLongPtrW(box, GWL_EXSTYLE);
  const std::vector<BoxButton> buttons = buttons_of(box);
  BoxButton pressed{nullptr, IDOK, "OK"};
  if (!buttons.empty()) pressed = buttons.front();
  json offered = json::array();
  for (const auto& b : buttons) offered.push_back(b.text);
  if (buttons.size() > 1 && !box_answers.empty()) {
    const std::string wanted = box_answers.front();
    box_answers.pop_front();
    for (const auto& b : buttons) {
      if (b.text == wanted) pressed = b;
    }
  }
  log_event("message_box", {{"text", to_utf8(text)},
                            {"owner", owner ? name_of(owner) : std::string()},
                            {"topmost", (ex & WS_EX_TOPMOST) != 0},
                            {"visible", IsWindowVisible(box) != FALSE},
                            {"above", windows_above(box)},
                            {"in_handler", opened_in_handler},
                            {"buttons", offered},
                            {"pressed", pressed.text}});
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(pressed.id, BN_CLICKED), reinterpret_cast<LPARAM>(pressed.hwnd));
}

json rect_json(const RECT& r) { return json::array({r.left, r.top, r.right, r.bottom}); }

LRESULT CALLBACK cbt_hook(int code, WPARAM wparam, LPARAM lparam) {
  if (code >= 0) {
    HWND hwnd = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_CREATEWND) {
      const auto* cs = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
      if (class_of(hwnd) == kDialogClass && !(cs->style & WS_CHILD) && ui_queue_started()) {
        // Looked at once it is up and running its own loop, which also
        // runs the fake's queue.
        // Whether a handler of the host runs now: the box's loop would run
        // inside the engine's callback.
        const bool in_handler = InHostHandler::any();
        run_later(300, [hwnd, in_handler] { answer_message_box(hwnd, in_handler); });
      }
      if (is_top_level(hwnd, cs)) {
        std::string name;
        {
          std::lock_guard<std::mutex> lock(watch_mutex);
          name = "w" + std::to_string(++created_count);
          names[hwnd] = name;
        }
        const bool named = cs->lpszName && !IS_INTRESOURCE(cs->lpszName);
        log_event("window_created", {{"window", name},
                                     {"title", named ? to_utf8(cs->lpszName) : std::string()},
                                     {"class", to_utf8(class_of(hwnd))},
                                     {"visible_style", (cs->style & WS_VISIBLE) != 0}});
      }
    } else if (code == HCBT_ACTIVATE) {
      if (auto name = name_of(hwnd); !name.empty()) log_event("window_activated", {{"window", name}});
    } else if (code == HCBT_SETFOCUS) {
      // Focus lands on the window or on a child of it (the web view).
      HWND top = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
      if (auto name = name_of(top); !name.empty()) log_event("window_focused", {{"window", name}});
    } else if (code == HCBT_DESTROYWND) {
      if (auto name = name_of(hwnd); !name.empty()) log_event("window_destroyed", {{"window", name}});
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK call_ret_hook(int code, WPARAM wparam, LPARAM lparam) {
  if (code >= 0) {
    const auto* msg = reinterpret_cast<CWPRETSTRUCT*>(lparam);
    if (msg->message == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<WINDOWPOS*>(msg->lParam);
      if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
        if (auto name = name_of(msg->hwnd); !name.empty()) {
          const bool shown = (pos->flags & SWP_SHOWWINDOW) != 0;
          if (shown) parent_shown(msg->hwnd);
          json fields = window_facts(msg->hwnd);
          fields["window"] = name;
          log_event(shown ? "window_shown" : "window_hidden", std::move(fields));
          // What the user sees a moment after the window appeared, once
          // the host has done what it does on a show.
          HWND shown_window = msg->hwnd;
          if (shown && ui_queue_started()) run_later(250, [shown_window] { screenshot_views_of(shown_window, "shown"); });
        }
      }
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

void watch_windows_of_this_thread() {
  const DWORD thread = GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> lock(watch_mutex);
    if (!hooked_threads.insert(thread).second) return;
  }
  message_parent = find_message_parent();
  const bool cbt = SetWindowsHookExW(WH_CBT, cbt_hook, nullptr, thread) != nullptr;
  const bool ret = SetWindowsHookExW(WH_CALLWNDPROCRET, call_ret_hook, nullptr, thread) != nullptr;
  log_event("window_hooks", {{"cbt", cbt}, {"callwndprocret", ret}});
}

std::string window_name(HWND hwnd) { return name_of(hwnd); }

void answer_next_box_with(const std::string& button) { box_answers.push_back(button); }

json window_facts(HWND hwnd) {
  json f;
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  f["title"] = to_utf8(title);
  f["visible"] = IsWindowVisible(hwnd) != FALSE;
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  f["style"] = {
      {"caption", (style & WS_CAPTION) == WS_CAPTION}, {"sizebox", (style & WS_THICKFRAME) != 0},
      {"maximizebox", (style & WS_MAXIMIZEBOX) != 0},  {"minimizebox", (style & WS_MINIMIZEBOX) != 0},
      {"sysmenu", (style & WS_SYSMENU) != 0},          {"popup", (style & WS_POPUP) != 0},
      {"topmost", (ex & WS_EX_TOPMOST) != 0},          {"toolwindow", (ex & WS_EX_TOOLWINDOW) != 0},
      {"appwindow", (ex & WS_EX_APPWINDOW) != 0},
  };
  RECT wr{}, cr{};
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  f["window_rect"] = rect_json(wr);
  f["client_size"] = json::array({cr.right - cr.left, cr.bottom - cr.top});
  f["dpi"] = GetDpiForWindow(hwnd);
  const DPI_AWARENESS_CONTEXT awareness = GetWindowDpiAwarenessContext(hwnd);
  f["dpi_awareness"] = static_cast<int>(GetAwarenessFromDpiAwarenessContext(awareness));
  f["per_monitor_v2"] = AreDpiAwarenessContextsEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE;
  // The limits as the window answers the system's own question.
  MINMAXINFO mmi{};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  f["min_track"] = json::array({mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y});
  f["max_track"] = json::array({mmi.ptMaxTrackSize.x, mmi.ptMaxTrackSize.y});
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) f["work_area"] = rect_json(mi.rcWork);
  const bool icon = SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0) != 0 || GetClassLongPtrW(hwnd, GCLP_HICON) != 0;
  f["icon"] = icon;
  return f;
}

}  // namespace qb_fake
