#pragma once
// An open model file: the one handle from which both our own table check
// and the inference library read, so both see the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/regular_file.h"
#include "util/result.h"

namespace qb {

class ModelFile {
 public:
  // The error names the file: "{path} is not a regular file" (a folder, a
  // pipe, a device), "cannot read {path}: {system text}".
  static Result<ModelFile> open(const std::filesystem::path& path);

  std::FILE* get() const { return stream_.file.get(); }
  uint64_t size() const { return stream_.size; }

 private:
  explicit ModelFile(RegularFileStream stream) : stream_(std::move(stream)) {}
  RegularFileStream stream_;
};

}  // namespace qb
