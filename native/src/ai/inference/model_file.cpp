#include "ai/inference/model_file.h"

#include <cerrno>
#include <system_error>

namespace qb {

Result<ModelFile> ModelFile::open(const std::filesystem::path& path) {
  std::error_code ec;
  // Opening a folder for reading succeeds on some systems and only the
  // first read fails; say what it is up front.
  if (std::filesystem::is_directory(path, ec)) return Error(std::make_error_code(std::errc::is_a_directory).message());
  // The size is asked before opening because it fails for anything but a
  // plain file: opening a pipe for reading waits for a writer that never
  // comes, and every later load would wait behind that one.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Error(ec.message());
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) return Error(std::error_code(errno, std::generic_category()).message());
  return ModelFile(file, size);
}

}  // namespace qb
