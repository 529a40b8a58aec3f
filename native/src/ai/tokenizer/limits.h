#pragma once
// Bounds for everything read from a tokenizer file or handed to encode. The
// file comes from the user's models folder and the program runs elevated, so
// no count or length in it is trusted; the limits sit well above what real
// LLaMA-family tokenizers need.
#include <cstddef>

namespace qb::tokenizer_limits {

inline constexpr std::size_t kMaxFileBytes = 64u << 20;
inline constexpr int kMaxJsonDepth = 64;
inline constexpr int kMaxComponentDepth = 8;        // Sequence inside Sequence
inline constexpr std::size_t kMaxSequenceItems = 64;
inline constexpr std::size_t kMaxChainedComponents = 256;  // of one kind, nested ones included
inline constexpr std::size_t kMaxVocabSize = 1'000'000;
inline constexpr std::size_t kMaxMerges = 2'000'000;
inline constexpr std::size_t kMaxTokenBytes = 1024;
inline constexpr std::size_t kMaxAddedTokens = 100'000;
inline constexpr std::size_t kMaxAddedTokenBytes = 256;
inline constexpr std::size_t kMaxPatternBytes = 4096;
inline constexpr std::size_t kMaxReplacementBytes = 1024;
inline constexpr std::size_t kMaxTemplatePieces = 64;
inline constexpr std::size_t kMaxSequenceLength = 1u << 20;  // truncation/padding lengths
inline constexpr std::size_t kMaxInputBytes = 4u << 20;
// Rewrites may lengthen the text (Replace, Prepend, byte-level mapping);
// this caps what any stage may produce.
inline constexpr std::size_t kMaxWorkingBytes = 32u << 20;
inline constexpr std::size_t kMaxDecodeIds = 1u << 20;

}  // namespace qb::tokenizer_limits
