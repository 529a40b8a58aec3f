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
// `client_height`, centred in `work_area`; a window larger than the work
// area keeps its top-left corner inside it, so its title bar stays
// reachable. `frame` is the client-to-outer growth (from
// AdjustWindowRectExForDpi: left and top negative).
RECT centred_window_rect(const RECT& work_area, int client_width, int client_height, const RECT& frame);

// The smallest and largest outer sizes the user may drag the window to at
// `dpi`, frame included; zero for a limit the definition does not set.
struct TrackLimits {
  POINT min_size{0, 0};
  POINT max_size{0, 0};
};
TrackLimits track_limits(const WindowDefinition& definition, UINT dpi, const RECT& frame);

}  // namespace qb
