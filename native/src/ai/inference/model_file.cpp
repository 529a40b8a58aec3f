#include "ai/inference/model_file.h"

namespace qb {

Result<ModelFile> ModelFile::open(const std::filesystem::path& path) {
  // Anything may lie in a models folder under a model's name; the shared
  // opener neither waits on a pipe nor takes what is not a plain file.
  auto opened = open_regular_file_stream(path);
  if (!opened) return opened.error();
  return ModelFile(std::move(*opened));
}

}  // namespace qb
