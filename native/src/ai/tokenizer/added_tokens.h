#pragma once
// Added tokens: texts that are cut out of the input whole, before the
// normaliser (tokens marked normalized=false) or right after it (the rest),
// and never reach the model.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/tokenizer/bpe_model.h"
#include "ai/tokenizer/text_piece.h"
#include "util/json_text.h"

namespace qb {

class Normalizer;

struct AddedToken {
  std::uint32_t id = 0;
  std::string content;
  bool special = false;
  bool single_word = false;
  bool lstrip = false;
  bool rstrip = false;
  bool normalized = true;
};

// Reads the "added_tokens" list; throws TokenizerError on malformed entries
// or when the limits are passed.
std::vector<AddedToken> parse_added_tokens(const json& list);

class AddedVocabulary {
 public:
  AddedVocabulary() = default;
  // `normalizer` (may be null) rewrites the patterns of normalized tokens so
  // they are found in normalised text.
  AddedVocabulary(std::vector<AddedToken> tokens, const Normalizer* normalizer);

  // Cuts the tokens that match the raw text out of every piece that is not
  // yet a token.
  void split_raw(std::vector<TextPiece>& pieces) const { split_with(raw_, pieces); }
  // The same with the normalised patterns; run after normalisation.
  void split_normalized(std::vector<TextPiece>& pieces) const { split_with(normalized_, pieces); }

  std::optional<std::uint32_t> token_to_id(std::string_view content) const;
  const AddedToken* token_for_id(std::uint32_t id) const;
  bool empty() const { return tokens_.empty(); }

 private:
  // A byte trie over the patterns, searched leftmost-longest.
  struct Trie {
    struct Node {
      std::vector<std::pair<unsigned char, std::int32_t>> children;
      std::int32_t token = -1;  // index into tokens_
    };
    std::vector<Node> nodes{Node{}};
    // The bytes some pattern starts with: most of a text starts none, and
    // skipping it by a table is cheaper than a walk from the root each byte.
    std::array<bool, 256> starts{};
    void insert(std::string_view pattern, std::int32_t token);
    // Longest pattern starting at `pos`: its token index and length.
    std::optional<std::pair<std::int32_t, std::size_t>> longest_at(std::string_view text, std::size_t pos) const;
  };

  void split_with(const Trie& trie, std::vector<TextPiece>& pieces) const;
  void split_one(const Trie& trie, TextPiece&& piece, std::vector<TextPiece>& out) const;

  std::vector<AddedToken> tokens_;
  std::unordered_map<std::string, std::uint32_t, TransparentStringHash, std::equal_to<>> id_by_content_;
  std::unordered_map<std::uint32_t, std::size_t> index_by_id_;
  Trie raw_;
  Trie normalized_;
};

}  // namespace qb
