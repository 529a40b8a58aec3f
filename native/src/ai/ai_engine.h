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
#include "app/app.h"
#include "app/poison_mutex.h"

namespace qb {

struct LoadedModel {
  // The weights with the attention cache the library keeps beside them.
  std::unique_ptr<ModelWeights> weights;
  Tokenizer tokenizer;
};

struct AiEngine {
  explicit AiEngine(std::weak_ptr<App> app_handle) : app(std::move(app_handle)) {}

  // Only for the resource and data folders (and the console). Weak: the
  // application owns the state that owns this engine.
  std::weak_ptr<App> app;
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

// The assistant's start-up task: switches hardware monitoring on, then
// makes one load attempt on the blocking pool and reports the mode it
// settled in.
void ai_init_task(const AppHandle& app);

}  // namespace qb
