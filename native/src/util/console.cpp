/*
 * Writes whole lines to stdout or stderr under one mutex per Console; out drops its lines when
 * quiet_stdout_ is set, while err always writes.
 */
#include "util/console.h"

namespace qb {

void write_line(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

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
