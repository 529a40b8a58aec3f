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

RECT centred_window_rect(const RECT& work_area, int client_width, int client_height, const RECT& frame) {
  const int width = client_width + (frame.right - frame.left);
  const int height = client_height + (frame.bottom - frame.top);
  const int area_width = work_area.right - work_area.left;
  const int area_height = work_area.bottom - work_area.top;
  const int left = work_area.left + std::max(0, (area_width - width) / 2);
  const int top = work_area.top + std::max(0, (area_height - height) / 2);
  return RECT{left, top, left + width, top + height};
}

TrackLimits track_limits(const WindowDefinition& d, UINT dpi, const RECT& frame) {
  TrackLimits limits;
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  if (d.min_size) {
    limits.min_size = POINT{scale_for_dpi(d.min_size->width, dpi) + frame_width,
                            scale_for_dpi(d.min_size->height, dpi) + frame_height};
  }
  if (d.max_size) {
    limits.max_size = POINT{scale_for_dpi(d.max_size->width, dpi) + frame_width,
                            scale_for_dpi(d.max_size->height, dpi) + frame_height};
  }
  return limits;
}

}  // namespace qb
