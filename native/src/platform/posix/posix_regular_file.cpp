#include "platform/posix/posix_regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/posix/posix_error.h"
#include "platform/regular_file.h"

namespace qb {
namespace {

Error cannot_read(const std::filesystem::path& path, int err) {
  return posix_error(err, "cannot read " + path.string() + ": ");
}

// Opens `path` and checks what was opened; the descriptor is blocking again
// on success.
Result<void> open_checked(const std::filesystem::path& path, uint64_t max_bytes, OpenedRegularFile& out) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer
  // that never comes. O_NOCTTY: a terminal put in the file's place must not
  // become ours.
  out.fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!out.fd.ok()) return cannot_read(path, errno);
  if (::fstat(out.fd.get(), &out.info) != 0) return cannot_read(path, errno);
  // Checked on what was opened, not on the path, so nothing swapped in
  // between a check and the open gets through.
  if (!S_ISREG(out.info.st_mode)) return Error(not_regular_file_text(path.string()));
  if (static_cast<uint64_t>(out.info.st_size) > max_bytes) return Error(file_too_large_text(path.string(), max_bytes));
  const int flags = ::fcntl(out.fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(out.fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return Result<void>();
}

}  // namespace

Result<OpenedRegularFile> open_regular_file(const std::filesystem::path& path, uint64_t max_bytes) {
  OpenedRegularFile out;
  if (auto opened = open_checked(path, max_bytes, out); !opened) return opened.error();

  // The size is only a hint (the file may grow while it is read): the read
  // goes on to the end but never past the bound.
  const uint64_t cap = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
  out.text.resize(static_cast<size_t>(out.info.st_size));
  size_t done = 0;
  for (;;) {
    if (done == out.text.size()) {
      if (done > max_bytes) return Error(file_too_large_text(path.string(), max_bytes));
      out.text.resize(std::min<uint64_t>(cap, std::max<uint64_t>(done * 2, done + 4096)));
    }
    const ssize_t n = ::read(out.fd.get(), out.text.data() + done, out.text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return cannot_read(path, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done > max_bytes) return Error(file_too_large_text(path.string(), max_bytes));
  out.text.resize(done);
  return out;
}

Result<RegularFileStream> open_regular_file_stream(const std::filesystem::path& path) {
  OpenedRegularFile opened;
  if (auto done = open_checked(path, UINT64_MAX, opened); !done) return done.error();
  std::FILE* file = ::fdopen(opened.fd.get(), "rb");
  if (!file) return cannot_read(path, errno);
  opened.fd.release();  // the stream owns it now
  RegularFileStream out;
  out.file.reset(file);
  out.size = static_cast<uint64_t>(opened.info.st_size);
  return out;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, uint64_t max_bytes) {
  auto opened = open_regular_file(path, max_bytes);
  if (!opened) return opened.error();
  return std::move(opened->text);
}

}  // namespace qb
