#include "platform/regular_file.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32/win32_util.h"

namespace qb {

namespace {

Error cannot_read(const std::string& shown, DWORD code) {
  return Error("cannot read " + shown + ": " + win32::error_text(code), windows_error_kind(code));
}

// Opens `path` and checks what was opened.
Result<win32::UniqueHandle> open_checked(const std::filesystem::path& path, const std::string& shown, uint64_t max_bytes,
                                         uint64_t& size) {
  // Opening a pipe or a device by name does not wait; whether the opened
  // object is a file on a disk is asked of the handle afterwards. Backup
  // semantics only let a folder be opened too, so that it is refused as
  // what it is rather than with "Access denied".
  win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return cannot_read(shown, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error(not_regular_file_text(shown));
  }
  size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return Error(file_too_large_text(shown, max_bytes));
  return file;
}

}  // namespace

Result<RegularFileStream> open_regular_file_stream(const std::filesystem::path& path) {
  const std::string shown = win32::from_wide(path.wstring());
  uint64_t size = 0;
  auto file = open_checked(path, shown, UINT64_MAX, size);
  if (!file) return file.error();
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file->get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return Error("cannot read " + shown + ": " + std::strerror(errno));
  file->release();  // the descriptor owns it now
  std::FILE* stream = ::_fdopen(fd, "rb");
  if (!stream) {
    const int err = errno;
    ::_close(fd);
    return Error("cannot read " + shown + ": " + std::strerror(err));
  }
  RegularFileStream out;
  out.file.reset(stream);
  out.size = size;
  return out;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, uint64_t max_bytes) {
  const std::string shown = win32::from_wide(path.wstring());
  uint64_t size = 0;
  auto file = open_checked(path, shown, max_bytes, size);
  if (!file) return file.error();

  const uint64_t cap = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
  std::string text(static_cast<size_t>(size), '\0');
  size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      if (done > max_bytes) return Error(file_too_large_text(shown, max_bytes));
      text.resize(static_cast<size_t>(std::min<uint64_t>(cap, std::max<uint64_t>(done * 2, done + 4096))));
    }
    const DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file->get(), text.data() + done, want, &got, nullptr)) return cannot_read(shown, ::GetLastError());
    if (got == 0) break;
    done += got;
  }
  if (done > max_bytes) return Error(file_too_large_text(shown, max_bytes));
  text.resize(done);
  return text;
}

}  // namespace qb
