#pragma once
// What only Win32 can tell about the host's windows: a thread hook names
// each top-level window the host creates ("w1", "w2", ... in creation
// order) and logs its creation, showing, hiding, activation and
// destruction; `window_facts` reads one window's title, styles, sizes,
// limits and placement.
#include <windows.h>

#include <string>

#include "fake_log.h"

namespace qb_fake {

// Installs the hooks on the calling thread, once per thread. The host calls
// the loader before it creates any window, so the hooks see every one.
void watch_windows_of_this_thread();

// The window's name, or "" when it is not a watched top-level window.
std::string window_name(HWND hwnd);

// The button the user presses in the next message box of the host that
// asks something ("Yes", "No"); by default the box's first button.
void answer_next_box_with(const std::string& button);

json window_facts(HWND hwnd);

}  // namespace qb_fake
