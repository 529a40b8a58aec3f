#include "shell/win32/webview_window.h"

#include <dwmapi.h>

#include "platform/win32/win32_util.h"
#include "shell/win32/window_frame.h"
#include "shell/window_host.h"

namespace qb {

namespace {

constexpr const wchar_t* kClassName = L"QuillbrightWindow";
// The program's icon group in its resources.
constexpr WORD kIconGroup = 32512;
// Dark title bars (DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers lack it).
constexpr DWORD kDarkModeAttribute = 20;

void register_class(HINSTANCE instance, WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  done = true;
}

UINT dpi_of(HWND window) {
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

RECT work_area_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

WebViewWindow::WebViewWindow(const WindowDefinition& definition, WindowTrace trace,
                             std::function<void(WebViewWindow&)> on_closed)
    : definition_(definition), trace_(std::move(trace)), on_closed_(std::move(on_closed)) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  register_class(instance, window_proc);
  const Rgba& c = definition_.background;
  // The design's background from the first frame, before the page paints.
  background_ = CreateSolidBrush(RGB(c.r, c.g, c.b));
  const WindowStyles styles = window_styles(definition_);
  window_ = CreateWindowExW(styles.ex_style, kClassName, win32::to_wide(definition_.title).c_str(), styles.style,
                            CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);
  if (!window_) return;
  if (definition_.dark_theme) {
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window_, kDarkModeAttribute, &dark, sizeof dark);
  }
  if (definition_.decorations && !definition_.closable) {
    EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  dpi_ = dpi_of(window_);
  place_centred();
}

WebViewWindow::~WebViewWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (background_) DeleteObject(background_);
}

RECT WebViewWindow::frame_at(UINT dpi) const {
  const WindowStyles styles = window_styles(definition_);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, styles.style, FALSE, styles.ex_style, dpi);
  return frame;
}

// The definition's size where the monitor's work area holds it, else as
// much as the work area holds (the pages scroll inside), centred in it.
void WebViewWindow::place_centred() {
  monitor_ = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
  const RECT work = work_area_of(monitor_);
  const RECT outer = centred_window_rect(work, scale_for_dpi(definition_.width, dpi_),
                                         scale_for_dpi(definition_.height, dpi_), frame_at(dpi_));
  const HWND z_order = definition_.always_on_top ? HWND_TOPMOST : nullptr;
  moving_into_ = work;
  move_to(outer, z_order, SWP_NOACTIVATE | (z_order ? 0 : SWP_NOZORDER));
}

// The system holds a move to the drag limits of WM_GETMINMAXINFO, which
// would keep a window too large for a smaller work area: while the program
// moves it, the limits are those of the work area it moves into.
void WebViewWindow::move_to(const RECT& outer, HWND z_order, UINT flags) {
  SetWindowPos(window_, z_order, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, flags);
  moving_into_.reset();
}

// A window moved onto another monitor (dragged, or by the keyboard) that
// does not fit its work area is cut to it; one that fits is left alone.
void WebViewWindow::fit_to_new_monitor() {
  if (!window_ || !monitor_ || moving_into_ || IsIconic(window_) || IsZoomed(window_)) return;
  HMONITOR now = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
  if (now == monitor_) return;
  monitor_ = now;
  RECT current{};
  GetWindowRect(window_, &current);
  const RECT work = work_area_of(now);
  const RECT outer = fitted_window_rect(current, work);
  if (EqualRect(&outer, &current)) return;
  moving_into_ = work;
  move_to(outer, nullptr, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT WebViewWindow::limiting_work_area() const {
  if (moving_into_) return *moving_into_;
  return work_area_of(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST));
}

void WebViewWindow::attach(ComRef<ICoreWebView2Controller> controller) {
  controller_ = std::move(controller);
  if (!controller_) return;
  controller_->get_CoreWebView2(webview_.put());
  if (auto tinted = controller_.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
    const Rgba& c = definition_.background;
    tinted->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{c.a, c.r, c.g, c.b});
  }
  fit_view();
  // The engine makes its views visible; one that is visible while its
  // window is hidden ("main" before the hand-over) can stay blank once the
  // window shows, and hiding and showing it again does not always cure
  // that. It is kept hidden until show() has put its window on screen.
  const bool on_screen = IsWindowVisible(window_) && !IsIconic(window_);
  controller_->put_IsVisible(on_screen ? TRUE : FALSE);
}

void WebViewWindow::detach() {
  if (controller_) controller_->Close();
  webview_ = ComRef<ICoreWebView2>();
  controller_ = ComRef<ICoreWebView2Controller>();
  next_document();
}

void WebViewWindow::show_view() {
  if (!controller_ || !window_ || !IsWindowVisible(window_) || IsIconic(window_)) return;
  controller_->put_IsVisible(TRUE);
  fit_view();
  controller_->NotifyParentWindowPositionChanged();
}

void WebViewWindow::fit_view() {
  if (!controller_ || !window_) return;
  RECT client{};
  GetClientRect(window_, &client);
  controller_->put_Bounds(client);
}

void WebViewWindow::trace(const std::string& line) const {
  if (trace_) trace_(line);
}

Result<void> WebViewWindow::show() {
  if (!window_) return make_error(kWindowGoneText);
  ShowWindow(window_, definition_.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
  // Only now that the window is on screen, with its bounds and position
  // told afresh.
  show_view();
  return Result<void>();
}

Result<void> WebViewWindow::set_focus() {
  if (!window_) return make_error(kWindowGoneText);
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  SetForegroundWindow(window_);
  if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  return Result<void>();
}

Result<bool> WebViewWindow::is_visible() {
  if (!window_) return make_error(kWindowGoneText);
  return IsWindowVisible(window_) != FALSE;
}

Result<void> WebViewWindow::close() {
  if (!window_) return make_error(kWindowGoneText);
  DestroyWindow(window_);
  return Result<void>();
}

LRESULT CALLBACK WebViewWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<WebViewWindow*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<WebViewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT WebViewWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, background_);
      return 1;
    }
    case WM_SIZE:
      // A minimised window's view stops drawing; it is shown again on
      // restore.
      if (wparam == SIZE_MINIMIZED) {
        minimised_ = true;
        if (controller_) controller_->put_IsVisible(FALSE);
        return 0;
      }
      if (minimised_) {
        minimised_ = false;
        if (controller_ && IsWindowVisible(window)) controller_->put_IsVisible(TRUE);
      }
      fit_view();
      return 0;
    case WM_ACTIVATE:
      // Keys go to the page when the window becomes active, not to the
      // empty frame around the view.
      // The frame's own default would take the focus back from the view.
      if (LOWORD(wparam) != WA_INACTIVE && controller_) {
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      return 0;
    case WM_MOVE:
    case WM_MOVING:
      if (controller_) controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_GETMINMAXINFO: {
      const UINT dpi = dpi_ ? dpi_ : dpi_of(window);
      const TrackLimits limits = track_limits(definition_, dpi, frame_at(dpi), limiting_work_area());
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      if (limits.min_size.x > 0) info->ptMinTrackSize = limits.min_size;
      if (limits.max_size.x > 0) info->ptMaxTrackSize = limits.max_size;
      return 0;
    }
    case WM_DPICHANGED: {
      // The system's suggestion keeps the logical size on the new monitor,
      // which may not hold it: it is cut to that monitor's work area.
      dpi_ = LOWORD(wparam) ? LOWORD(wparam) : dpi_of(window);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      monitor_ = MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST);
      const RECT work = work_area_of(monitor_);
      moving_into_ = work;
      move_to(fitted_window_rect(*suggested, work), nullptr, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ENTERSIZEMOVE:
      in_size_move_ = true;
      break;
    case WM_EXITSIZEMOVE:
      in_size_move_ = false;
      fit_to_new_monitor();
      break;
    case WM_WINDOWPOSCHANGED:
      // Within a drag the window is fitted once the drag ends.
      if (!in_size_move_) fit_to_new_monitor();
      break;
    case WM_SHOWWINDOW:
      trace(std::string(wparam ? "window shown: " : "window hidden: ") + label());
      // Shown again only by show(), once the window is on screen.
      if (!wparam && controller_) controller_->put_IsVisible(FALSE);
      break;
    case WM_CLOSE:
      // The user's close (title bar, Alt+F4): a window that is not closable
      // ignores it.
      if (!definition_.closable) return 0;
      break;
    case WM_DESTROY: {
      if (controller_) controller_->Close();
      webview_ = ComRef<ICoreWebView2>();
      controller_ = ComRef<ICoreWebView2Controller>();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      trace("window closed: " + label());
      if (on_closed_) on_closed_(*this);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace qb
