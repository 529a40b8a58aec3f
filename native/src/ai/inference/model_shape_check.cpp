#include "ai/inference/model_shape_check.h"

#include <ggml-cpu.h>
#include <ggml.h>
#include <gguf.h>

#include <algorithm>
#include <limits>
#include <string>

#include "ai/inference/gguf_limits.h"

namespace qb {

namespace {

using namespace gguf_limits;

Result<void> check_range(const GgufTable& table, const std::string& key, uint64_t max) {
  auto value = table.integer(key);
  if (value && (*value < 1 || *value > max))
    return Error("model parameter " + key + " = " + std::to_string(*value) + " is out of range");
  return Result<void>();
}

// The library stops the process on any other name.
constexpr const char* kRopeScalingTypes[] = {"none", "linear", "yarn", "longrope"};

Result<void> check_tensor_types(const GgufTable& table) {
  // The library multiplies by every matrix and scales by every vector of a
  // LLaMA model without asking whether the CPU can: a matrix of a type the
  // CPU has no dot product for is called through a null pointer, and a
  // vector of any type but f32 stops the process.
  for (const auto& tensor : table.tensors) {
    if (tensor.type >= GGML_TYPE_COUNT)
      return Error("tensor '" + tensor.name + "' has unknown type " + std::to_string(tensor.type));
    const auto type = static_cast<ggml_type>(tensor.type);
    // Trailing dimensions of 1 do not make a matrix: the library compares
    // shapes with them dropped.
    const bool vector =
        tensor.dims.empty() || std::all_of(tensor.dims.begin() + 1, tensor.dims.end(), [](int64_t d) { return d == 1; });
    if (vector && type != GGML_TYPE_F32)
      return Error("tensor '" + tensor.name + "' is a vector of type " + ggml_type_name(type) + ", not f32");
    if (!vector && ggml_get_type_traits_cpu(type)->vec_dot == nullptr)
      return Error("tensor '" + tensor.name + "' has type " + ggml_type_name(type) + ", which the CPU cannot multiply");
  }
  return Result<void>();
}

Result<void> check_experts(const GgufTable& table, const std::string& arch) {
  const uint64_t experts = table.integer(arch + "expert_count").value_or(0);
  const uint64_t used = table.integer(arch + "expert_used_count").value_or(0);
  const uint64_t groups = table.integer(arch + "expert_group_count").value_or(0);
  if (experts > kMaxExperts)
    return Error("model parameter " + arch + "expert_count = " + std::to_string(experts) + " is out of range");
  // The library asserts these agree; LLaMA models never group experts.
  if (groups != 0 || (experts == 0 ? used != 0 : used < 1 || used > experts))
    return Error("the model's experts do not fit together (" + std::to_string(experts) + " experts, " +
                 std::to_string(used) + " used per token, " + std::to_string(groups) + " groups)");
  return Result<void>();
}

}  // namespace

Result<ModelShape> check_model_shape(const GgufTable& table) {
  if (table.architecture.empty()) return Error("the model file names no architecture");
  // Every architecture reads its own hyperparameters in its own way, and
  // the library stops the process on many combinations it does not expect;
  // only the LLaMA layout is checked here, so only it is let through.
  if (table.architecture != "llama")
    return Error("the model's architecture '" + table.architecture + "' is not supported (only LLaMA-family models are)");
  const std::string arch = table.architecture + ".";

  const GgufTensor* embedding = table.find_tensor("token_embd.weight");
  if (!embedding || embedding->dims.size() != 2) return Error("the model file has no token embedding table");
  // Token ids are 32-bit signed inside the library.
  if (embedding->dims[1] > std::numeric_limits<int32_t>::max()) return Error("the model's vocabulary is too large");
  ModelShape shape;
  shape.vocab_size = static_cast<uint32_t>(embedding->dims[1]);

  for (const auto& [key, max] : {std::pair{"context_length", kMaxContextLength}, {"embedding_length", kMaxEmbedding},
                                 {"attention.head_count", kMaxHeads}, {"attention.head_count_kv", kMaxHeads},
                                 {"block_count", kMaxLayers}, {"feed_forward_length", kMaxEmbedding * 8},
                                 {"attention.key_length", kMaxEmbedding}, {"attention.value_length", kMaxEmbedding},
                                 {"rope.dimension_count", kMaxEmbedding}}) {
    if (auto done = check_range(table, arch + key, max); !done) return done.error();
  }

  // The library also takes these as one value per layer; the checks here
  // see single values only.
  for (const char* key : {"feed_forward_length", "attention.head_count", "attention.head_count_kv", "expert_used_count"}) {
    if (table.is_array(arch + key))
      return Error("model parameter " + arch + key + " must be a single value, not a list");
  }
  if (auto done = check_experts(table, arch); !done) return done.error();
  const auto layers = table.integer(arch + "block_count");
  const auto predict_layers = table.integer(arch + "nextn_predict_layers");
  if (layers && predict_layers && *predict_layers > *layers)
    return Error("model parameter " + arch + "nextn_predict_layers = " + std::to_string(*predict_layers) +
                 " is out of range");
  const std::string scaling_key = arch + "rope.scaling.type";
  if (auto it = table.types.find(scaling_key); it != table.types.end() && it->second == GGUF_TYPE_STRING) {
    // A name too long to keep is no name the library knows either.
    const auto name = table.string(scaling_key);
    if (!name || std::find(std::begin(kRopeScalingTypes), std::end(kRopeScalingTypes), *name) == std::end(kRopeScalingTypes))
      return Error("model parameter " + scaling_key + " names an unknown kind of rope scaling");
  }
  // NaN included: the library asserts the epsilon is not negative.
  const auto epsilon = table.real(arch + "attention.layer_norm_rms_epsilon");
  if (epsilon && !(*epsilon >= 0))
    return Error("model parameter " + arch + "attention.layer_norm_rms_epsilon = " + std::to_string(*epsilon) +
                 " is out of range");
  if (auto done = check_tensor_types(table); !done) return done.error();

  const auto embd = table.integer(arch + "embedding_length");
  const auto heads = table.integer(arch + "attention.head_count");
  const auto heads_kv = table.integer(arch + "attention.head_count_kv");
  if (heads && heads_kv && *heads % *heads_kv != 0)
    return Error("the model's " + std::to_string(*heads) + " attention heads cannot be shared by " + std::to_string(*heads_kv) + " key/value heads");

  // The library asserts that every head has one size and is fully
  // rotated; a file that says otherwise would stop the process.
  if (embd && heads) {
    const auto key_length = table.integer(arch + "attention.key_length");
    if (!key_length && *embd % *heads != 0)
      return Error("the model's embedding length " + std::to_string(*embd) + " is not a multiple of its " + std::to_string(*heads) + " heads");
    const uint64_t head_k = key_length.value_or(*embd / *heads);
    const uint64_t head_v = table.integer(arch + "attention.value_length").value_or(*embd / *heads);
    const uint64_t rotated = table.integer(arch + "rope.dimension_count").value_or(head_k);
    if (head_k != head_v || head_k != rotated)
      return Error("the model's attention head sizes do not agree (key " + std::to_string(head_k) + ", value " +
                   std::to_string(head_v) + ", rotary " + std::to_string(rotated) + ")");
    // At most 2^9 layers * 2^12 heads * 2^21 * 2 bytes under the limits above.
    shape.cache_bytes_per_position = layers.value_or(0) * heads_kv.value_or(*heads) * (head_k + head_v) * 2;
  }
  for (const auto& tensor : table.tensors) shape.weight_bytes += tensor.bytes;
  return shape;
}

}  // namespace qb
