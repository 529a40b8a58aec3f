#pragma once
// Console lines. Each line is written whole, under one lock, so lines from
// different threads never interleave.
#include <mutex>
#include <string>

namespace qb {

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
