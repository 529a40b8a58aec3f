#pragma once
// The model's weights on the CPU with the attention cache the inference
// library keeps beside them. This is the only face of the library that the
// rest of the program sees; its own types stay inside this folder.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>

#include "ai/inference/gguf_table.h"
#include "util/result.h"

struct llama_model;
struct llama_context;
struct ggml_threadpool;

namespace qb {

struct WeightOptions {
  // Threads for one model run; 0 picks a count from the machine and the
  // size of the weights.
  int threads = 0;
  // Cap on the positions the attention cache holds, whatever length the
  // model was trained for: the cache is allocated in full up front.
  uint32_t max_positions = 4096;
  // Memory the weights and the cache may take, when known. A model that
  // needs more is refused before anything is read, instead of failing
  // after seconds of allocating and reading.
  std::optional<uint64_t> memory_available = std::nullopt;
};

class ModelWeights {
 public:
  ~ModelWeights();
  ModelWeights(const ModelWeights&) = delete;
  ModelWeights& operator=(const ModelWeights&) = delete;

  uint32_t vocab_size() const { return vocab_size_; }
  // The longest sequence (prompt and generated tokens) a run may reach.
  uint32_t max_positions() const { return max_positions_; }
  int threads() const { return threads_; }
  // What the weights and the attention cache take, as the check before
  // building counted it.
  uint64_t memory_bytes() const { return memory_bytes_; }

  // Runs the model on `window` (a batch of one) whose first token sits at
  // `position`, and answers the scores over the vocabulary for the token
  // that follows it. Position 0 starts the attention cache afresh; any other
  // position must be where the cache ends. The scores stay valid until the
  // next run. Fails (and leaves the cache to be restarted) when the window
  // is empty, holds an id outside the vocabulary, would pass
  // max_positions(), or the library fails.
  Result<std::span<const float>> run(std::span<const uint32_t> window, uint32_t position);

  // Puts the worker threads to sleep until the next run. Between the runs
  // of one answer they wait spinning, which is quicker to wake but burns
  // a core each; call this when the answer is done.
  void rest();

 private:
  friend Result<std::unique_ptr<ModelWeights>> build_model_weights(std::FILE*, const GgufTable&, const WeightOptions&);
  ModelWeights() = default;

  llama_model* model_ = nullptr;
  llama_context* context_ = nullptr;
  // Worker threads kept for the model's lifetime: starting a fresh set for
  // every token costs more than a small model's whole step.
  ggml_threadpool* threadpool_ = nullptr;
  uint32_t vocab_size_ = 0;
  uint32_t max_positions_ = 0;
  int threads_ = 1;
  uint64_t memory_bytes_ = 0;
  // Tokens in the cache; only a run that follows them may append.
  uint32_t cached_ = 0;
};

// The most threads a model gets when WeightOptions::threads is 0.
int default_inference_threads();

// Builds the weights from the open model file whose table `table` was read
// from it and passed our checks. The library reads the whole file into
// memory (no mapping), so a file changed later cannot reach the weights.
Result<std::unique_ptr<ModelWeights>> build_model_weights(std::FILE* file, const GgufTable& table,
                                                          const WeightOptions& options);

}  // namespace qb
