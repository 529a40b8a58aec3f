#include "platform/regular_file.h"

#include <algorithm>

#include "platform/win32/win32_util.h"

namespace qb {

Result<std::string> read_regular_file(const std::filesystem::path& path, uint64_t max_bytes) {
  const std::string shown = win32::from_wide(path.wstring());
  const auto cannot_read = [&](DWORD code) { return Error("cannot read " + shown + ": " + win32::error_text(code)); };
  // Opening a pipe or a device by name does not wait; whether the opened
  // object is a file on a disk is asked of the handle afterwards. Backup
  // semantics only let a folder be opened too, so that it is refused as
  // what it is rather than with "Access denied".
  win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return cannot_read(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error(not_regular_file_text(shown));
  }
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > max_bytes) return Error(file_too_large_text(shown, max_bytes));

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
    if (!::ReadFile(file.get(), text.data() + done, want, &got, nullptr)) return cannot_read(::GetLastError());
    if (got == 0) break;
    done += got;
  }
  if (done > max_bytes) return Error(file_too_large_text(shown, max_bytes));
  text.resize(done);
  return text;
}

}  // namespace qb
