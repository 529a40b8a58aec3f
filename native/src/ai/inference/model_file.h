#pragma once
// An open model file: the one handle from which both our own table check
// and the inference library read, so both see the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/regular_file.h"
#include "util/result.h"

namespace qb {

class ModelFile {
 public:
  // The error names the file: "{path} is not a regular file" (a folder, a
  // pipe, a device), "cannot read {path}: {system text}".
  static Result<ModelFile> open(const std::filesystem::path& path);

  std::FILE* get() const { return file_.get(); }
  uint64_t size() const { return size_; }

 private:
  ModelFile(std::unique_ptr<std::FILE, FileCloser> file, uint64_t size) : file_(std::move(file)), size_(size) {}
  std::unique_ptr<std::FILE, FileCloser> file_;
  uint64_t size_ = 0;
};

}  // namespace qb
