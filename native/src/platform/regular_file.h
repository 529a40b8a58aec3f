#pragma once
// Reading a whole file the program keeps in its data folder or finds beside
// itself (the simulated machine's state, a tokenizer): such a file may have
// been replaced by anything, so it is opened without waiting (a FIFO never
// holds start-up), accepted only when the opened object is a plain file (a
// link to a device or a folder is refused), and read up to a bound (a file
// that grows without end, or a huge one, never fills the memory). Nothing is
// changed on a refusal: the file stays as it is for its owner to look at.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "util/result.h"

namespace qb {

// The bound for files the program keeps itself (64 MiB).
inline constexpr uint64_t kMaxKeptFileBytes = 64ull << 20;

// The whole content of `path`, or an error that names the file: "{path} is
// not a regular file", "{path} is larger than {max_bytes} bytes", or "cannot
// read {path}: {system text}" (a missing file among them).
Result<std::string> read_regular_file(const std::filesystem::path& path, uint64_t max_bytes);

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A plain file opened as read_regular_file opens it, for a reader that goes
// through it piece by piece (a model of gigabytes) and bounds its reads
// itself. `size` is what the opened file said right after opening.
struct RegularFileStream {
  std::unique_ptr<std::FILE, FileCloser> file;
  uint64_t size = 0;
};

// Errors as read_regular_file's, the size bound aside.
Result<RegularFileStream> open_regular_file_stream(const std::filesystem::path& path);

// The texts of the refusals above, for the implementations and their tests;
// `shown` is the path as the system's texts show it.
std::string not_regular_file_text(const std::string& shown);
std::string file_too_large_text(const std::string& shown, uint64_t max_bytes);

}  // namespace qb
