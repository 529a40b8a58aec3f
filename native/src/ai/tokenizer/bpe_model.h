#pragma once
// The byte-pair-encoding model: words become the vocabulary ids that the
// ranked merges produce, merging the lowest-ranked adjacent pair first.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/tokenizer/bpe_word_breaks.h"
#include "util/json_text.h"

namespace qb {

struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using TokenIdMap = std::unordered_map<std::string, std::uint32_t, TransparentStringHash, std::equal_to<>>;

class BpeModel {
 public:
  // Builds the model from the "model" object; throws TokenizerError when its
  // type is not BPE, dropout is set, or the vocabulary or merges are malformed
  // or beyond the limits.
  static std::unique_ptr<BpeModel> from_json(const json& model);

  // Appends the ids of one pre-tokenised word. Throws TokenizerError only
  // when the unknown token is named but missing from the vocabulary.
  void tokenize(std::string_view word, std::vector<std::uint32_t>& out) const;

  std::optional<std::uint32_t> token_to_id(std::string_view token) const;
  const std::string* id_to_token(std::uint32_t id) const;

  // As tokenize(), but merging the word as one stretch, never cut where no
  // merge can join, and never taken from the cache: the plain way, which
  // the cut one must always agree with.
  void tokenize_uncut(std::string_view word, std::vector<std::uint32_t>& out) const;

 private:
  struct MergeTarget {
    std::uint32_t rank;
    std::uint32_t new_id;
  };

  struct MergeScratch;
  // The merges again as one open-addressing array: a long text looks up a
  // pair for nearly every symbol, and one probe into a flat array misses
  // the cache less than a walk to a hash node.
  struct FlatMerge {
    std::uint64_t key;
    MergeTarget target;
  };
  static constexpr std::uint64_t kNoPair = ~std::uint64_t{0};
  void build_flat_merges();
  const MergeTarget* find_merge(std::uint64_t key) const {
    if (key == kNoPair) {
      const auto it = merges_.find(key);
      return it == merges_.end() ? nullptr : &it->second;
    }
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> flat_shift_;; i = (i + 1) & flat_mask_) {
      const FlatMerge& slot = flat_merges_[i];
      if (slot.key == key) return &slot.target;
      if (slot.key == kNoPair) return nullptr;
    }
  }

  void merge_word(std::string_view word, bool cut, std::vector<std::uint32_t>& out) const;
  void merge_stretch(const std::uint32_t* ids, std::size_t n, std::vector<std::uint32_t>& out,
                     MergeScratch& scratch) const;
  // Every id a word may be spelt with before merging.
  std::vector<std::uint32_t> initial_ids() const;
  // Worked out on the first long word; null when the merges are too tangled.
  const BpeWordBreaks* word_breaks() const;

  TokenIdMap vocab_;
  std::unordered_map<std::uint32_t, const std::string*> vocab_by_id_;
  std::unordered_map<std::uint64_t, MergeTarget> merges_;
  std::vector<FlatMerge> flat_merges_;
  std::size_t flat_mask_ = 0;
  int flat_shift_ = 63;
  std::optional<std::string> unk_token_;
  std::optional<std::string> continuing_subword_prefix_;
  std::optional<std::string> end_of_word_suffix_;
  bool fuse_unk_ = false;
  bool byte_fallback_ = false;
  bool ignore_merges_ = false;
  std::uint32_t byte_token_ids_[256] = {};
  bool has_byte_token_[256] = {};

  mutable std::once_flag breaks_once_;
  mutable std::optional<BpeWordBreaks> breaks_;

  // Words repeat a lot in prompts; remember short ones. Guarded because one
  // tokenizer may serve several threads.
  static constexpr std::size_t kCacheCapacity = 10000;
  static constexpr std::size_t kCacheMaxWordBytes = 256;
  mutable std::mutex cache_mutex_;
  mutable std::unordered_map<std::string, std::vector<std::uint32_t>, TransparentStringHash, std::equal_to<>> cache_;
};

}  // namespace qb
