#pragma once
// An assistant engine with its own data and resource folders in a scratch
// folder, reporting on the process's console.
#include <filesystem>
#include <memory>

#include "ai/ai_engine.h"
#include "support/scratch_dir.h"

namespace qb::test {

struct EngineFixture {
  EngineFixture();

  std::filesystem::path data_models() const { return folders.data_dir / "models"; }
  std::filesystem::path resource_models() const { return folders.resource_dir / "models"; }
  // Writes a tiny random model (and tokenizer) into the data models folder.
  std::filesystem::path install_tiny_model(uint64_t seed = 1) const;

  ScratchDir dir;
  AssistantFolders folders;
  std::shared_ptr<AiEngine> engine;
};

}  // namespace qb::test
