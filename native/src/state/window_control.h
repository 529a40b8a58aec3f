#pragma once
// What a command may ask of the windows, whichever host shows them. The
// window hosts live above the commands, so the commands see only this; the
// wiring installs the host's implementation in App before setup ends.
#include "util/result.h"

namespace qb {

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // Hands the screen from the splash window to the main window.
  virtual Result<void> finish_splash() = 0;
};

}  // namespace qb
