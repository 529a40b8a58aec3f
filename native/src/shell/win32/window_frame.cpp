#include "shell/win32/window_frame.h"

#include <algorithm>

namespace qb {

WindowStyles window_styles(const WindowDefinition& d) {
  WindowStyles s;
  // Child windows (the engine's) paint themselves; the frame does not paint
  // over them.
  s.style = WS_CLIPCHILDREN;
  if (d.decorations) {
    s.style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (d.resizable) s.style |= WS_THICKFRAME;
    if (d.minimizable) s.style |= WS_MINIMIZEBOX;
    if (d.maximizable) s.style |= WS_MAXIMIZEBOX;
  } else {
    s.style |= WS_POPUP;
    if (d.resizable) s.style |= WS_THICKFRAME;
  }
  if (d.always_on_top) s.ex_style |= WS_EX_TOPMOST;
  // A tool window gets no taskbar button.
  s.ex_style |= d.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (!d.focus) s.ex_style |= WS_EX_NOACTIVATE;
  return s;
}

int scale_for_dpi(int logical, UINT dpi) {
  if (dpi == 0) dpi = USER_DEFAULT_SCREEN_DPI;
  return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

namespace {

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }
bool is_empty(const RECT& r) { return width_of(r) <= 0 || height_of(r) <= 0; }

}  // namespace

RECT centred_window_rect(const RECT& work_area, int client_width, int client_height, const RECT& frame) {
  int width = client_width + width_of(frame);
  int height = client_height + height_of(frame);
  if (!is_empty(work_area)) {
    width = std::min(width, width_of(work_area));
    height = std::min(height, height_of(work_area));
  }
  const int left = work_area.left + std::max(0, (width_of(work_area) - width) / 2);
  const int top = work_area.top + std::max(0, (height_of(work_area) - height) / 2);
  return RECT{left, top, left + width, top + height};
}

RECT fitted_window_rect(const RECT& window, const RECT& work_area) {
  if (is_empty(work_area)) return window;
  if (width_of(window) <= width_of(work_area) && height_of(window) <= height_of(work_area)) return window;
  const int width = std::min(width_of(window), width_of(work_area));
  const int height = std::min(height_of(window), height_of(work_area));
  const int left = std::clamp(static_cast<int>(window.left), static_cast<int>(work_area.left),
                              static_cast<int>(work_area.right) - width);
  const int top = std::clamp(static_cast<int>(window.top), static_cast<int>(work_area.top),
                             static_cast<int>(work_area.bottom) - height);
  return RECT{left, top, left + width, top + height};
}

TrackLimits track_limits(const WindowDefinition& d, UINT dpi, const RECT& frame, const RECT& work_area) {
  TrackLimits limits;
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  if (d.min_size) {
    limits.min_size = POINT{scale_for_dpi(d.min_size->width, dpi) + frame_width,
                            scale_for_dpi(d.min_size->height, dpi) + frame_height};
    if (!is_empty(work_area)) {
      limits.min_size.x = std::min<LONG>(limits.min_size.x, width_of(work_area));
      limits.min_size.y = std::min<LONG>(limits.min_size.y, height_of(work_area));
    }
  }
  if (d.max_size) {
    limits.max_size = POINT{scale_for_dpi(d.max_size->width, dpi) + frame_width,
                            scale_for_dpi(d.max_size->height, dpi) + frame_height};
  }
  return limits;
}

}  // namespace qb
