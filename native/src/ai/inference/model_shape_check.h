#pragma once
// Checks the hyperparameters of a model table that the inference library
// would otherwise trust: it sizes buffers from them and stops the whole
// process (rather than returning an error) on some inconsistent shapes.
#include <cstdint>

#include "ai/inference/gguf_table.h"
#include "util/result.h"

namespace qb {

struct ModelShape {
  uint32_t vocab_size = 0;  // rows of the token embedding table
  // Bytes the attention cache takes for each position (16-bit keys and
  // values of every layer's key/value heads); 0 when the file does not say.
  uint64_t cache_bytes_per_position = 0;
  uint64_t weight_bytes = 0;  // all tensors together
};

Result<ModelShape> check_model_shape(const GgufTable& table);

}  // namespace qb
