#include "support/engine_fixture.h"

#include "support/tiny_gguf.h"

namespace qb::test {

EngineFixture::EngineFixture() : folders{dir / "resources", dir / "data"} {
  std::filesystem::create_directories(folders.data_dir);
  std::filesystem::create_directories(folders.resource_dir);
  engine = std::make_shared<AiEngine>(folders, std::make_shared<Console>());
}

std::filesystem::path EngineFixture::install_tiny_model(uint64_t seed) const {
  TinyModelShape shape;
  shape.seed = seed;
  return write_tiny_model(data_models(), default_tiny_vocab(), shape);
}

}  // namespace qb::test
