#pragma once
// read_regular_file for callers that keep the file open afterwards: the
// simulated machine's state holds each file it has read open, so the file's
// identity (device and inode) cannot be handed to a newer file while it is
// held, and a changed identity at the path always means a changed file.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/posix/unique_fd.h"
#include "util/result.h"

namespace qb {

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
