#include "util/console.h"

#include <iostream>

namespace qb {

void Console::out(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (quiet_stdout_) return;
  std::cout << line << std::endl;
}

void Console::err(const std::string& line) {
  std::lock_guard lock(mutex_);
  std::cerr << line << std::endl;
}

}  // namespace qb
