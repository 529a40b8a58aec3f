#pragma once
// Console lines. Each line is written whole, under one lock, so lines from
// different threads never interleave.
#include <cstdio>
#include <mutex>
#include <string>

namespace qb {

// Writes `line` and a line end to `stream` and flushes it. Through the C
// streams rather than <iostream>: a program that includes no <iostream>
// does not build the C++ stream objects and their locale at every start.
void write_line(std::FILE* stream, const std::string& line);

class Console {
 public:
  Console() = default;
  explicit Console(bool quiet_stdout) : quiet_stdout_(quiet_stdout) {}
  void out(const std::string& line);
  void err(const std::string& line);

 private:
  std::mutex mutex_;
  bool quiet_stdout_ = false;
};

}  // namespace qb
