#pragma once
// The assistant engine: the one shared object of the local assistant. It
// holds the language model once one has loaded, the path it came from and
// whether the first load attempt has ended. The two slots have their own
// locks, which no code holds together.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "ai/inference/model_weights.h"
#include "ai/tokenizer/tokenizer.h"
#include "util/console.h"
#include "util/poison_mutex.h"

namespace qb {

struct LoadedModel {
  // The weights with the attention cache the library keeps beside them.
  std::unique_ptr<ModelWeights> weights;
  Tokenizer tokenizer;
};

// Where the engine looks for a model: the resource folder shipped beside
// the program (may be empty), then the data folder.
struct AssistantFolders {
  std::filesystem::path resource_dir;
  std::filesystem::path data_dir;
};

struct AiEngine {
  AiEngine(AssistantFolders model_folders, std::shared_ptr<Console> console_lines)
      : folders(std::move(model_folders)), console(std::move(console_lines)) {}

  const AssistantFolders folders;
  // Where loads and failed answers are reported; never null.
  const std::shared_ptr<Console> console;
  // Path of the model file of the last successful load.
  PoisonMutex<std::optional<std::filesystem::path>> model_file;
  // Model of the last successful load; an answer holds this lock for its
  // whole generation.
  PoisonMutex<std::optional<LoadedModel>> model;
  // True once any load attempt has ended; never set back.
  std::atomic<bool> ready{false};
  // Loads run one at a time, so a second load does not read and build a
  // second copy of the weights while the first is still doing so.
  std::mutex load_lock;
  // Memory free for a model, asked before every load; none (or no probe)
  // when the machine cannot say, and then no model is refused for its size.
  std::function<std::optional<uint64_t>()> available_memory;
  // What the model in the slot takes (weights and cache); 0 while none is.
  std::atomic<uint64_t> loaded_model_bytes{0};
};

// The stored model path, copied under its lock; none before the first
// successful load. A broken lock aborts the calling work (throws).
std::optional<std::filesystem::path> current_model_info(AiEngine& engine);

// Stops the calling work because a lock it needs was broken by an earlier
// failure; the runtime reports the work as failed with this text.
[[noreturn]] void abort_on_broken_lock();

}  // namespace qb
