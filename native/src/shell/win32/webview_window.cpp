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

void WebViewWindow::place_centred() {
  const UINT dpi = dpi_of(window_);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  HMONITOR on = MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY);
  if (!GetMonitorInfoW(on, &monitor)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
  const RECT outer = centred_window_rect(monitor.rcWork, scale_for_dpi(definition_.width, dpi),
                                         scale_for_dpi(definition_.height, dpi), frame_at(dpi));
  const HWND z_order = definition_.always_on_top ? HWND_TOPMOST : nullptr;
  SetWindowPos(window_, z_order, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOACTIVATE | (z_order ? 0 : SWP_NOZORDER));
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
  controller_->put_IsVisible(TRUE);
  // A view made visible while its window is still hidden ("main" before the
  // hand-over) can stay blank once the window shows; show() wakes it.
}

void WebViewWindow::wake_view() {
  if (!controller_ || !window_) return;
  controller_->put_IsVisible(FALSE);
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
  // The engine can leave a view blank and deaf to input when it was made
  // visible under a hidden window: hiding and showing it again, with its
  // bounds and position told afresh, makes it draw.
  wake_view();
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
        if (controller_) controller_->put_IsVisible(TRUE);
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
      const UINT dpi = dpi_of(window);
      const TrackLimits limits = track_limits(definition_, dpi, frame_at(dpi));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      if (limits.min_size.x > 0) info->ptMinTrackSize = limits.min_size;
      if (limits.max_size.x > 0) info->ptMaxTrackSize = limits.max_size;
      return 0;
    }
    case WM_DPICHANGED: {
      // The system's suggestion keeps the logical size on the new monitor.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SHOWWINDOW:
      trace(std::string(wparam ? "window shown: " : "window hidden: ") + label());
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
