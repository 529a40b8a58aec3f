#pragma once
// read_regular_file for callers that keep the file open afterwards: the
// simulated machine's state holds each file it has read open, so the file's
// identity (device and inode) cannot be handed to a newer file while it is
// held, and a changed identity at the path always means a changed file.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "util/result.h"

namespace qb {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_;
};

struct OpenedRegularFile {
  UniqueFd fd;
  struct stat info {};  // as fstat gave it right after opening
  std::string text;
};

// Opens `path` without blocking (O_NONBLOCK, cleared again for the read),
// checks the opened object is a plain file and reads it whole, up to
// `max_bytes`. Errors as read_regular_file's.
Result<OpenedRegularFile> open_regular_file(const std::filesystem::path& path, uint64_t max_bytes);

}  // namespace qb
