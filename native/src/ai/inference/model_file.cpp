#include "ai/inference/model_file.h"

#include "platform/regular_file.h"

namespace qb {

Result<ModelFile> ModelFile::open(const std::filesystem::path& path) {
  // Anything may lie in a models folder under a model's name: the file is
  // opened without waiting (a pipe would hold every later load behind this
  // one) and taken only when what was opened is a plain file, so a link to
  // a device is refused too and nothing swapped in after a check gets in.
  auto opened = open_regular_file_stream(path);
  if (!opened) return opened.error();
  return ModelFile(std::move(opened->file), opened->size);
}

}  // namespace qb
