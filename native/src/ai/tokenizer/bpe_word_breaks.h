#pragma once
// Places in a word where no merge can ever join its two sides.
//
// A symbol that a merge makes ends with whatever its right part ended with,
// and starts with whatever its left part started with; following that back
// to the symbols a word is first spelt with gives, for every token, the
// first symbols it may start with and the last ones it may end with. Two
// neighbouring first symbols (a, b) can come together in a merge only when
// some merge (L, R) has a among the last symbols of L and b among the first
// of R. Where they cannot, the merging on either side never looks across,
// so each stretch between two such places merges on its own to the same ids
// as the whole word would, and a long word costs work in proportion to its
// length instead of growing a queue as long as the word.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qb {

struct BpeMergeRule {
  std::uint32_t left;
  std::uint32_t right;
  std::uint32_t result;
};

// An open-addressing set of 64-bit keys, read by many threads once built.
class PairSet {
 public:
  explicit PairSet(std::size_t expected = 0);
  void insert(std::uint64_t key);
  bool contains(std::uint64_t key) const {
    if (key == kEmpty) return has_empty_key_;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::size_t slot_of(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  void grow();

  std::vector<std::uint64_t> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  bool has_empty_key_ = false;
};

class BpeWordBreaks {
 public:
  // `initial` are the ids a word can be spelt with before merging (one
  // character's token, a byte token, the unknown token); more is harmless,
  // fewer is not. nullopt when the merges are so tangled that working out
  // the breaks would take more than `work_budget` steps; the word is then
  // merged whole.
  static std::optional<BpeWordBreaks> build(const std::vector<BpeMergeRule>& merges,
                                            const std::vector<std::uint32_t>& initial, std::size_t work_budget);

  // Whether first symbols `left` and `right`, side by side, may end up in
  // one token.
  bool joinable(std::uint32_t left, std::uint32_t right) const {
    return joinable_.contains((static_cast<std::uint64_t>(left) << 32) | right);
  }
  std::size_t joinable_pairs() const { return joinable_.size(); }

 private:
  PairSet joinable_;
};

}  // namespace qb
