#include "util/console.h"

#include <cstdio>

namespace qb {
namespace {

// Through the C streams rather than <iostream>: a program of ours that
// includes no <iostream> does not build the C++ stream objects and their
// locale at every start.
void write_line(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void Console::out(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (quiet_stdout_) return;
  write_line(stdout, line);
}

void Console::err(const std::string& line) {
  std::lock_guard lock(mutex_);
  write_line(stderr, line);
}

}  // namespace qb
