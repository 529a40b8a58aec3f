#pragma once
// Bounds for what a model file may declare. They sit far above any real
// LLaMA-family model and far below what would exhaust memory or overflow
// size arithmetic.
#include <cstdint>

namespace qb::gguf_limits {

inline constexpr uint64_t kMaxTensors = 1u << 16;
inline constexpr uint64_t kMaxKeyValues = 1u << 16;
inline constexpr uint64_t kMaxKeyBytes = 1u << 16;
inline constexpr uint64_t kMaxStringBytes = 16u << 20;
inline constexpr uint64_t kMaxArrayElements = 1u << 26;
// The inference library keeps tensor names in fixed 64-byte fields.
inline constexpr uint64_t kMaxTensorNameBytes = 63;
inline constexpr uint32_t kMaxDims = 4;
inline constexpr int64_t kMaxDimension = int64_t{1} << 40;
// Hyperparameters that size buffers inside the library.
inline constexpr uint64_t kMaxContextLength = 1u << 24;
inline constexpr uint64_t kMaxEmbedding = 1u << 20;
inline constexpr uint64_t kMaxHeads = 1u << 12;
// The library keeps per-layer settings in fixed arrays of 512 and room for
// 1024 experts, and stops the process on a file that declares more.
inline constexpr uint64_t kMaxLayers = 512;
inline constexpr uint64_t kMaxExperts = 1024;

}  // namespace qb::gguf_limits
