#include "ai/inference/model_weights.h"

#include <ggml-cpu.h>
#include <llama.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ai/inference/library_log.h"
#include "ai/inference/model_shape_check.h"

namespace qb {

namespace {

std::string library_failure(const std::string& what) {
  const std::string reason = first_library_error();
  return reason.empty() ? what : what + ": " + reason;
}

// Fills one override entry; false when the key does not fit the library's
// fixed field.
bool set_override_key(llama_model_kv_override& entry, const std::string& key) {
  if (key.size() >= sizeof entry.key) return false;
  std::memcpy(entry.key, key.c_str(), key.size() + 1);
  return true;
}

struct BatchOwner {
  llama_batch batch;
  explicit BatchOwner(int32_t n) : batch(llama_batch_init(n, 0, 1)) {}
  ~BatchOwner() { llama_batch_free(batch); }
  BatchOwner(const BatchOwner&) = delete;
  BatchOwner& operator=(const BatchOwner&) = delete;
};

}  // namespace

int default_inference_threads() {
  // Generation is bound by memory bandwidth; beyond the physical cores
  // extra threads only wait on each other. Logical processors usually come
  // in pairs, so half of them is the better guess above four.
  const unsigned logical = std::max(1u, std::thread::hardware_concurrency());
  const unsigned chosen = logical > 4 ? logical / 2 : logical;
  return static_cast<int>(std::min(chosen, 32u));
}

namespace {

// Below this much weight data per thread, handing a matrix product to
// another thread costs more than it saves, and waiting threads spin: a
// small model on a busy machine runs many times slower with a full pool.
constexpr uint64_t kWeightBytesPerThread = 16u << 20;

// A small model may have a cache larger than twice its weights; up to this
// much is always allowed.
constexpr uint64_t kMinCacheAllowance = uint64_t{1} << 30;

uint64_t mebibytes_rounded_up(uint64_t bytes) { return bytes / (1u << 20) + (bytes % (1u << 20) != 0); }

int threads_for_size(uint64_t weight_bytes) {
  const uint64_t wanted = std::max<uint64_t>(1, weight_bytes / kWeightBytesPerThread);
  return static_cast<int>(std::min<uint64_t>(wanted, static_cast<uint64_t>(default_inference_threads())));
}

}  // namespace

ModelWeights::~ModelWeights() {
  if (context_) llama_free(context_);
  if (threadpool_) ggml_threadpool_free(threadpool_);
  if (model_) llama_model_free(model_);
}

Result<std::unique_ptr<ModelWeights>> build_model_weights(std::FILE* file, const GgufTable& table,
                                                          const WeightOptions& options) {
  auto shape = check_model_shape(table);
  if (!shape) return shape.error();
  // The cache is allocated in full when the model is prepared. A file with
  // few but very wide heads asks for a cache hundreds of times the size of
  // its weights; real models need well under twice theirs.
  const uint64_t positions = std::min<uint64_t>(table.integer(table.architecture + ".context_length").value_or(0),
                                                std::max<uint32_t>(1, options.max_positions));
  const uint64_t cache_allowance = std::max(kMinCacheAllowance, 2 * shape->weight_bytes);
  if (positions > 0 && shape->cache_bytes_per_position > cache_allowance / positions)
    return Error("the model's attention cache for " + std::to_string(positions) + " positions would take " +
                 std::to_string(shape->cache_bytes_per_position / 1024 * positions / 1024) +
                 " MiB, out of proportion to its " + std::to_string(shape->weight_bytes >> 20) + " MiB of weights");
  // The library reads every weight into memory; a model larger than what
  // is free would only fail (or push the machine into swapping) after it
  // had read much of the file.
  const uint64_t memory_needed = shape->weight_bytes + shape->cache_bytes_per_position * positions;
  if (options.memory_available && memory_needed > *options.memory_available)
    return Error("the model needs " + std::to_string(mebibytes_rounded_up(memory_needed)) +
                 " MiB of memory for its weights and attention cache, but only " +
                 std::to_string(*options.memory_available >> 20) + " MiB is available");
  init_inference_library();
  clear_library_errors();

  // The tokenizer is read from tokenizer.json, never from the model file:
  // the library is told the file has no vocabulary of its own and only the
  // vocabulary size it needs to shape the output. Its vocabulary reader so
  // never sees the file's token lists.
  llama_model_kv_override overrides[3] = {};
  if (!set_override_key(overrides[0], "tokenizer.ggml.model") ||
      !set_override_key(overrides[1], table.architecture + ".vocab_size"))
    return Error("the model's architecture name is too long");
  overrides[0].tag = LLAMA_KV_OVERRIDE_TYPE_STR;
  std::strcpy(overrides[0].val_str, "no_vocab");
  overrides[1].tag = LLAMA_KV_OVERRIDE_TYPE_INT;
  overrides[1].val_i64 = shape->vocab_size;

  llama_model_params model_params = llama_model_default_params();
  model_params.n_gpu_layers = 0;
  model_params.load_mode = LLAMA_LOAD_MODE_NONE;
  model_params.kv_overrides = overrides;
  model_params.progress_callback = [](float, void*) { return true; };

  if (std::fseek(file, 0, SEEK_SET) != 0) return Error("cannot read the model file");
  std::unique_ptr<ModelWeights> weights(new ModelWeights());
  weights->model_ = llama_model_load_from_file_ptr(file, model_params);
  if (!weights->model_) return Error(library_failure("the inference library could not build the model"));

  const auto trained = llama_model_n_ctx_train(weights->model_);
  if (trained < 1) return Error("the model does not state its context length");
  weights->max_positions_ = std::min<uint32_t>(static_cast<uint32_t>(trained), std::max<uint32_t>(1, options.max_positions));
  weights->vocab_size_ = shape->vocab_size;
  weights->memory_bytes_ = memory_needed;
  weights->threads_ = options.threads > 0 ? options.threads : threads_for_size(shape->weight_bytes);

  llama_context_params context_params = llama_context_default_params();
  context_params.n_ctx = weights->max_positions_;
  context_params.n_batch = weights->max_positions_;
  context_params.n_seq_max = 1;
  context_params.n_threads = weights->threads_;
  context_params.n_threads_batch = weights->threads_;
  context_params.no_perf = true;
  weights->context_ = llama_init_from_model(weights->model_, context_params);
  if (!weights->context_) return Error(library_failure("the inference library could not prepare the model"));

  // One pool serves prompt and generation runs. It starts paused and the
  // first run wakes it; between runs its threads spin briefly, then sleep.
  ggml_threadpool_params pool_params = ggml_threadpool_params_default(weights->threads_);
  pool_params.paused = true;
  weights->threadpool_ = ggml_threadpool_new(&pool_params);
  if (!weights->threadpool_) return Error("the inference library could not start its worker threads");
  llama_attach_threadpool(weights->context_, weights->threadpool_, nullptr);
  return weights;
}

void ModelWeights::rest() {
  if (threadpool_) ggml_threadpool_pause(threadpool_);
}

Result<std::span<const float>> ModelWeights::run(std::span<const uint32_t> window, uint32_t position) {
  // Whatever happens below, a failed run leaves the cache in a state only
  // a fresh start can trust.
  const uint32_t cached = cached_;
  cached_ = UINT32_MAX;
  if (window.empty()) return Error("the model was given no tokens to run");
  if (position != 0 && position != cached)
    return Error("position " + std::to_string(position) + " does not follow the attention cache");
  if (window.size() > max_positions_ || position > max_positions_ - window.size())
    return Error("the sequence of " + std::to_string(uint64_t{position} + window.size()) +
                 " tokens is longer than the model supports (" + std::to_string(max_positions_) + ")");
  for (uint32_t id : window) {
    if (id >= vocab_size_)
      return Error("token id " + std::to_string(id) + " is outside the model's vocabulary of " + std::to_string(vocab_size_));
  }

  clear_library_errors();
  if (position == 0) llama_memory_clear(llama_get_memory(context_), true);

  const auto n = static_cast<int32_t>(window.size());
  BatchOwner owner(n);
  llama_batch& batch = owner.batch;
  batch.n_tokens = n;
  for (int32_t i = 0; i < n; ++i) {
    batch.token[i] = static_cast<llama_token>(window[static_cast<size_t>(i)]);
    batch.pos[i] = static_cast<llama_pos>(position + static_cast<uint32_t>(i));
    batch.n_seq_id[i] = 1;
    batch.seq_id[i][0] = 0;
    batch.logits[i] = i == n - 1;
  }
  if (const int32_t rc = llama_decode(context_, batch); rc != 0)
    return Error(library_failure("the model run failed (code " + std::to_string(rc) + ")"));
  const float* scores = llama_get_logits_ith(context_, n - 1);
  if (!scores) return Error(library_failure("the model produced no scores"));
  cached_ = position + static_cast<uint32_t>(n);
  return std::span<const float>(scores, vocab_size_);
}

}  // namespace qb
