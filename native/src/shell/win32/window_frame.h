#pragma once
// How a window definition becomes a Win32 window: its styles, and its sizes
// (logical pixels in the definition) in the physical pixels of the monitor
// it is on. Pure computation, so the rules are tested without a screen.
#include <windows.h>

#include "shell/app_context.h"

namespace qb {

struct WindowStyles {
  DWORD style = 0;
  DWORD ex_style = 0;
};

WindowStyles window_styles(const WindowDefinition& definition);

// `logical` pixels at `dpi` (96 is 100 %), rounded to the nearest pixel.
int scale_for_dpi(int logical, UINT dpi);

// The outer rectangle of a window whose client area is `client_width` x
// `client_height`, centred in `work_area`. Where the work area cannot hold
// that, the window is as wide or as high as the work area instead, so the
// bottom of its page and its title bar stay reachable. `frame` is the
// client-to-outer growth (from AdjustWindowRectExForDpi: left and top
// negative). An empty work area (none could be read) limits nothing.
RECT centred_window_rect(const RECT& work_area, int client_width, int client_height, const RECT& frame);

// `window` made to fit `work_area`: a window that fits keeps its size and
// place (a user dragging it across monitors is not fought); one that does
// not is cut to the work area and moved inside it.
RECT fitted_window_rect(const RECT& window, const RECT& work_area);

// The smallest and largest outer sizes the user may drag the window to at
// `dpi`, frame included; zero for a limit the definition does not set. The
// smallest is never larger than `work_area` (unless it is empty): a
// minimum the screen cannot hold would push the window off it.
struct TrackLimits {
  POINT min_size{0, 0};
  POINT max_size{0, 0};
};
TrackLimits track_limits(const WindowDefinition& definition, UINT dpi, const RECT& frame, const RECT& work_area);

}  // namespace qb
