#include "ai/tokenizer/added_tokens.h"

#include <algorithm>

#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/normalizer.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "ai/tokenizer/unicode_props.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

bool ends_with_word_char(std::string_view text) {
  return !text.empty() && unicode_props::is_word_char(last_utf8_char(text));
}

bool starts_with_word_char(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  return unicode_props::is_word_char(next_utf8_char(text, pos));
}

// Start of the white-space run that ends `text`.
std::size_t trailing_space_start(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t length = 0;
    const char32_t cp = last_utf8_char(text.substr(0, end), &length);
    if (!is_white_space(cp)) break;
    end -= length;
  }
  return end;
}

// Length of the white-space run that begins `text`.
std::size_t leading_space_length(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!is_white_space(next_utf8_char(text, next))) break;
    pos = next;
  }
  return pos;
}

}  // namespace

std::vector<AddedToken> parse_added_tokens(const json& list) {
  using namespace json_fields;
  if (!list.is_array()) throw TokenizerError("added_tokens must be a list");
  if (list.size() > tokenizer_limits::kMaxAddedTokens) {
    throw TokenizerError("more than " + std::to_string(tokenizer_limits::kMaxAddedTokens) + " added tokens");
  }
  std::vector<AddedToken> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& item = list[i];
    const std::string where = "added token " + std::to_string(i + 1);
    AddedToken t;
    t.id = as_token_id(require(item, "id", where), where + ": id");
    t.content = string_field(item, "content", where, tokenizer_limits::kMaxAddedTokenBytes);
    t.special = bool_field(item, "special", false, where);
    t.single_word = bool_field(item, "single_word", false, where);
    if (t.single_word) unicode_props::require_unicode_rules(where + " (single_word)");
    t.lstrip = bool_field(item, "lstrip", false, where);
    t.rstrip = bool_field(item, "rstrip", false, where);
    t.normalized = bool_field(item, "normalized", !t.special, where);
    // An empty token could never be matched; the reference skips it too.
    if (!t.content.empty()) out.push_back(std::move(t));
  }
  return out;
}

void AddedVocabulary::Trie::insert(std::string_view pattern, std::int32_t token) {
  if (!pattern.empty()) starts[static_cast<unsigned char>(pattern[0])] = true;
  std::int32_t node = 0;
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    auto& children = nodes[node].children;
    const auto it = std::find_if(children.begin(), children.end(), [byte](const auto& e) { return e.first == byte; });
    if (it != children.end()) {
      node = it->second;
    } else {
      const auto child = static_cast<std::int32_t>(nodes.size());
      nodes[node].children.emplace_back(byte, child);
      nodes.emplace_back();
      node = child;
    }
  }
  // The first token listed with a given pattern keeps it.
  if (nodes[node].token < 0) nodes[node].token = token;
}

std::optional<std::pair<std::int32_t, std::size_t>> AddedVocabulary::Trie::longest_at(std::string_view text,
                                                                                      std::size_t pos) const {
  std::optional<std::pair<std::int32_t, std::size_t>> best;
  std::int32_t node = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto& children = nodes[node].children;
    const auto it = std::find_if(children.begin(), children.end(), [byte](const auto& e) { return e.first == byte; });
    if (it == children.end()) break;
    node = it->second;
    if (nodes[node].token >= 0) best = std::make_pair(nodes[node].token, i + 1 - pos);
  }
  return best;
}

AddedVocabulary::AddedVocabulary(std::vector<AddedToken> tokens, const Normalizer* normalizer)
    : tokens_(std::move(tokens)) {
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    const AddedToken& t = tokens_[i];
    id_by_content_.emplace(t.content, t.id);
    index_by_id_.emplace(t.id, i);
    if (t.normalized && normalizer) {
      std::string pattern = t.content;
      normalizer->normalize(pattern);
      if (!pattern.empty()) normalized_.insert(pattern, static_cast<std::int32_t>(i));
    } else if (t.normalized) {
      normalized_.insert(t.content, static_cast<std::int32_t>(i));
    } else {
      raw_.insert(t.content, static_cast<std::int32_t>(i));
    }
  }
}

std::optional<std::uint32_t> AddedVocabulary::token_to_id(std::string_view content) const {
  const auto it = id_by_content_.find(content);
  if (it == id_by_content_.end()) return std::nullopt;
  return it->second;
}

const AddedToken* AddedVocabulary::token_for_id(std::uint32_t id) const {
  const auto it = index_by_id_.find(id);
  return it == index_by_id_.end() ? nullptr : &tokens_[it->second];
}

void AddedVocabulary::split_with(const Trie& trie, std::vector<TextPiece>& pieces) const {
  if (trie.nodes.size() == 1) return;
  std::vector<TextPiece> out;
  out.reserve(pieces.size());
  for (auto& piece : pieces) {
    if (piece.added_token_id) {
      out.push_back(std::move(piece));
    } else {
      split_one(trie, std::move(piece), out);
    }
  }
  pieces = std::move(out);
}

void AddedVocabulary::split_one(const Trie& trie, TextPiece&& piece, std::vector<TextPiece>& out) const {
  const std::string_view text = piece.text;
  std::size_t kept_from = 0;  // end of the last token cut out
  auto emit_text = [&](std::size_t start, std::size_t end) {
    if (start < end) out.push_back({std::string(text.substr(start, end - start)), piece.at_start && start == 0, {}});
  };
  for (std::size_t pos = 0; pos < text.size();) {
    if (!trie.starts[static_cast<unsigned char>(text[pos])]) {
      ++pos;
      continue;
    }
    const auto found = trie.longest_at(text, pos);
    if (!found) {
      ++pos;
      continue;
    }
    const AddedToken& token = tokens_[found->first];
    std::size_t start = pos;
    std::size_t stop = pos + found->second;
    if (token.single_word &&
        (ends_with_word_char(text.substr(0, start)) || starts_with_word_char(text.substr(stop)))) {
      // Inside a word: the text stays text, and the search resumes after it
      // as the reference's non-overlapping search does.
      pos = stop;
      continue;
    }
    // Spaces before the previous token's end are already taken.
    if (token.lstrip) start = kept_from + trailing_space_start(text.substr(kept_from, start - kept_from));
    if (token.rstrip) stop += leading_space_length(text.substr(stop));
    emit_text(kept_from, start);
    out.push_back({std::string(text.substr(start, stop - start)), piece.at_start && start == 0, token.id});
    kept_from = stop;
    pos = stop;
  }
  if (kept_from == 0) {
    if (!text.empty()) out.push_back(std::move(piece));  // no token in it: the text as it is
    return;
  }
  emit_text(kept_from, text.size());
}

}  // namespace qb
