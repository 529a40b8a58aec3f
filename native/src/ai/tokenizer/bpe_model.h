#pragma once
// The byte-pair-encoding model: words become the vocabulary ids that the
// ranked merges produce, merging the lowest-ranked adjacent pair first.
#include <cstdint>
#include <cstring>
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

// A quick hash of a short text, eight bytes a step: tokens and words are
// mostly a few bytes long, where the library's byte-at-a-time hash costs
// more than the lookup it serves.
inline std::uint64_t short_text_hash(std::string_view s) noexcept {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  const char* p = s.data();
  std::size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  if (n > 0) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * 0x94D049BB133111EBull;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return short_text_hash(s); }
};

using TokenIdMap = std::unordered_map<std::string, std::uint32_t, TransparentStringHash, std::equal_to<>>;

// The vocabulary again as one open-addressing array over one block of
// text: every character of every word is looked up, and a probe into a
// flat array with the bytes beside it beats a walk to a hash node.
class FlatTokenIndex {
 public:
  void build(const TokenIdMap& vocab);
  std::optional<std::uint32_t> find(std::string_view token) const { return find(token, short_text_hash(token)); }
  // `h` is short_text_hash(token), when the caller has it already.
  std::optional<std::uint32_t> find(std::string_view token, std::uint64_t h) const {
    if (slots_.empty()) return std::nullopt;
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.length == kEmpty) return std::nullopt;
      if (slot.tag == tag && slot.length == token.size() &&
          (token.empty() || std::memcmp(text_.data() + slot.offset, token.data(), token.size()) == 0)) {
        return slot.id;
      }
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  struct Slot {
    std::uint32_t tag;
    std::uint32_t id;
    std::uint32_t offset;
    std::uint32_t length = kEmpty;
  };
  std::string text_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};
// Ids of words met before, in one open-addressing array over two blocks
// that only grow: a hit is one probe and two reads close together, not a
// walk to a node and on to the ids' own allocation. Words are only ever
// added, up to `capacity`; the caller locks.
class WordIdCache {
 public:
  static constexpr std::size_t kMaxWordBytes = 0xFFFF;
  explicit WordIdCache(std::size_t capacity);
  // Appends the ids of `word` (hashed by short_text_hash) when it is held.
  bool append_ids(std::string_view word, std::uint64_t hash, std::vector<std::uint32_t>& out) const;
  // Keeps the ids of a word shorter than kMaxWordBytes, while there is room.
  void add(std::string_view word, std::uint64_t hash, const std::uint32_t* ids, std::size_t count);

 private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t text_at = 0;
    std::uint32_t ids_at = 0;
    std::uint16_t text_length = 0;  // 0: empty, as no word is
    std::uint16_t id_count = 0;
  };
  const Slot* find(std::string_view word, std::uint64_t hash, std::size_t& at) const;

  std::size_t capacity_;
  std::size_t size_ = 0;
  std::vector<Slot> slots_;
  std::size_t mask_;
  std::string text_;
  std::vector<std::uint32_t> ids_;
};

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
  // merge can join, always through the queue, and never taken from the
  // cache: the plain way, which the quick one must always agree with.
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
  // `scan_short`: whether a short stretch may take the scan instead of the
  // queue (the plain way never does, so the two are checked against each other).
  void merge_stretch(const std::uint32_t* ids, std::size_t n, std::vector<std::uint32_t>& out, MergeScratch& scratch,
                     bool scan_short) const;
  // Every id a word may be spelt with before merging.
  std::vector<std::uint32_t> initial_ids() const;
  // Worked out on the first long word; null when the merges are too tangled.
  const BpeWordBreaks* word_breaks() const;

  // The id of one character's piece of a word, when the vocabulary has it.
  std::optional<std::uint32_t> piece_id(std::string_view piece) const {
    if (piece.size() == 1) {
      const auto b = static_cast<unsigned char>(piece[0]);
      if (has_single_byte_[b]) return single_byte_ids_[b];
      return std::nullopt;
    }
    return vocab_index_.find(piece);
  }
  // The lowest-ranked pair first, by a scan over a few symbols in a row:
  // for the short stretches most words are, cheaper than keeping a queue.
  void merge_short_stretch(const std::uint32_t* ids, std::size_t n, std::vector<std::uint32_t>& out,
                           MergeScratch& scratch) const;

  TokenIdMap vocab_;
  FlatTokenIndex vocab_index_;
  std::uint32_t single_byte_ids_[256] = {};
  bool has_single_byte_[256] = {};
  std::optional<std::uint32_t> unk_id_;
  // Whether no two tokens share an id and no subword prefix is spelt: then
  // a pair that changed can never stand for the merge it was queued for,
  // and the plain scan gives the queue's result.
  bool short_scan_agrees_ = false;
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

  // Words repeat a lot in prompts; remember short ones, and the stretches
  // of long ones. Guarded because one tokenizer may serve several threads.
  static constexpr std::size_t kCacheCapacity = 10000;
  static constexpr std::size_t kCacheMaxWordBytes = 256;
  mutable std::mutex cache_mutex_;
  mutable WordIdCache cache_{kCacheCapacity};
  mutable WordIdCache stretch_cache_{kCacheCapacity};  // keyed by the symbols' ids
};

}  // namespace qb
