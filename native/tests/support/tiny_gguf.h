#pragma once
// Writes small LLaMA models with random weights as GGUF v3 files, and the
// matching SentencePiece-style "tokenizer.json", so that loading and
// generation can be tested (and benchmarked) without any real model.
//
// The vocabulary is LLaMA-like: "<unk>", "<s>", "</s>", the 256 byte
// tokens "<0x00>".."<0xFF>", then pieces built by merges ("▁" marks a word
// start). The tokenizer file and the GGUF file list the same tokens in the
// same order, so ids agree between the two.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qb::test {

// Marks a word start in the vocabulary's pieces.
inline const std::string kWordStart = "\xE2\x96\x81";  // "▁"

enum class WeightType { F32, Q8_0 };

struct TinyVocab {
  std::vector<std::string> tokens;  // index = id
  // Merge rules in rank order, as pairs of token texts.
  std::vector<std::pair<std::string, std::string>> merges;
  // Special tokens among `tokens` ("<unk>", "<s>", "</s>" unless removed).
  std::vector<std::string> specials;

  std::optional<uint32_t> id(const std::string& token) const;
};

// The word pieces (without "▁") that make up the default vocabulary, plus a
// few punctuation marks; every prefix of every piece becomes a token too.
TinyVocab make_tiny_vocab(const std::vector<std::string>& words);
// A default vocabulary of a few hundred tokens.
TinyVocab default_tiny_vocab();
// A vocabulary of exactly `size` tokens (size > 300), for the benchmark.
TinyVocab large_vocab(uint32_t size);
// The same vocabulary without its "</s>" (and so no stop token at all).
TinyVocab without_end_token(TinyVocab vocab);

// The tiny model's dimensions, weight type and seed, and what it generates.
struct TinyModelShape {
  uint32_t n_embd = 64;
  uint32_t n_layer = 2;
  uint32_t n_head = 4;
  uint32_t n_head_kv = 2;
  uint32_t n_ff = 128;
  uint32_t n_ctx = 2048;
  WeightType weight_type = WeightType::F32;
  uint64_t seed = 1;
  // When set, the model ignores its context and walks this chain: after
  // token script[i] it draws script[i + 1] almost surely. Token texts.
  std::vector<std::string> script;
  // Extra metadata written verbatim as strings (e.g. to damage a file).
  std::map<std::string, std::string> extra_strings;
  // The tensor data is left as a hole in a sparse file: for shapes far too
  // large to write, such as a model larger than memory.
  bool hollow = false;
};

// Writes the GGUF file; throws std::runtime_error when the file cannot be
// written (test setup failure, not a case under test).
void write_tiny_gguf(const std::filesystem::path& path, const TinyVocab& vocab, const TinyModelShape& shape);

// Writes a tokenizer.json of the LLaMA SentencePiece kind for `vocab`:
// "▁" normalisation, byte-fallback BPE, "<s>" prepended on encode, and a
// decoder that turns "▁" back into spaces, fuses byte tokens and strips
// one leading space.
void write_tiny_tokenizer_json(const std::filesystem::path& path, const TinyVocab& vocab);

// Both files into `folder`: `model_name` and "tokenizer.json".
std::filesystem::path write_tiny_model(const std::filesystem::path& folder, const TinyVocab& vocab,
                                       const TinyModelShape& shape,
                                       const std::string& model_name = "kesta-ai-model.gguf");

}  // namespace qb::test
