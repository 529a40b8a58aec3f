#pragma once
// What the program asks of the window framework: windows looked up by label
// at the moment of use, and four operations on one. The desktop host runs
// them on its UI thread; each can fail with a display text.
#include <memory>
#include <string>

#include "util/result.h"

namespace qb {

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kSplashWindowLabel = "splash";

// What every operation on a window that has gone answers.
inline constexpr const char* kWindowGoneText = "window not found";

class Window {
 public:
  virtual ~Window() = default;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<bool> is_visible() = 0;
  // The same request as a user's close of the window.
  virtual Result<void> close() = 0;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Null when no window of that label exists (never created, or closed).
  virtual std::shared_ptr<Window> get_window(const std::string& label) = 0;
};

// A host without a screen: both windows exist as state only ("main" hidden,
// "splash" shown), for the program without a display and for tools.
std::shared_ptr<WindowHost> make_headless_window_host();

}  // namespace qb
