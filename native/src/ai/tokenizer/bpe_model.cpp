/*
 * Builds a BPE model from its JSON object and turns each pre-tokenised word into vocabulary ids.
 * from_json fills the string vocabulary, an id-to-text map and the ranked merges keyed by id
 * pairs, then derives the flat lookup tables and byte tables from them, so it must finish before
 * any tokenize call. tokenize hashes a word once, answers short words from a cache, and otherwise
 * calls merge_word, which spells the word as per-character ids and hands stretches to
 * merge_stretch. Long words are cut where word_breaks says no merge can join, and those stretches
 * are cached too. Both caches share one mutex, and the merge buffers are per thread.
 */
#include "ai/tokenizer/bpe_model.h"

#include <algorithm>
#include <cstdio>

#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

// Left id in the high 32 bits: left 5 and right 7 give 0x0000000500000007. Two all-ones ids give
// kNoPair, the flat table's empty marker, which is why that one key is kept only in merges_.
constexpr std::uint64_t pair_key(std::uint32_t left, std::uint32_t right) {
  return (static_cast<std::uint64_t>(left) << 32) | right;
}

// A merge is either "left right" with exactly one space or a two-string array: "a bc" gives {"a",
// "bc"}, while "a b c" or "abc" throws. The string form's limit allows two tokens plus the space,
// and `index` is zero-based while messages count from one.
std::pair<std::string, std::string> read_merge(const json& merge, std::size_t index) {
  const std::string where = "model BPE: merge " + std::to_string(index + 1);
  if (merge.is_string()) {
    const std::string& line = json_fields::as_string(merge, where, 2 * tokenizer_limits::kMaxTokenBytes + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || line.find(' ', space + 1) != std::string::npos) {
      throw TokenizerError(where + " must be two tokens separated by one space");
    }
    return {line.substr(0, space), line.substr(space + 1)};
  }
  if (merge.is_array() && merge.size() == 2) {
    return {json_fields::as_string(merge[0], where, tokenizer_limits::kMaxTokenBytes),
            json_fields::as_string(merge[1], where, tokenizer_limits::kMaxTokenBytes)};
  }
  throw TokenizerError(where + " must be a \"left right\" string or a pair of strings");
}

}  // namespace

std::unique_ptr<BpeModel> BpeModel::from_json(const json& model) {
  using namespace json_fields;
  if (!model.is_object()) throw TokenizerError("model must be a JSON object");
  const json* type = find(model, "type");
  if (type && (!type->is_string() || type->get<std::string>() != "BPE")) {
    throw TokenizerError("unsupported model type \"" + (type->is_string() ? type->get<std::string>() : type->dump()) +
                         "\"");
  }
  const std::string where = "model BPE";
  // A dropout field that find returns must be a number equal to zero; any other value throws.
  if (const json* dropout = find(model, "dropout")) {
    if (!dropout->is_number() || dropout->get<double>() != 0.0) {
      throw TokenizerError(where + ": dropout is not supported (it must be null)");
    }
  }

  auto out = std::make_unique<BpeModel>();
  const json& vocab = require(model, "vocab", where);
  if (!vocab.is_object()) throw TokenizerError(where + ": field \"vocab\" must be an object");
  if (vocab.size() > tokenizer_limits::kMaxVocabSize) {
    throw TokenizerError(where + ": vocabulary has more than " + std::to_string(tokenizer_limits::kMaxVocabSize) +
                         " tokens");
  }
  out->vocab_.reserve(vocab.size());
  out->vocab_by_id_.reserve(vocab.size());
  // emplace keeps the first id for a text, and vocab_by_id_.emplace keeps the first text for an
  // id, so tokens sharing an id leave vocab_by_id_ smaller than vocab_. The stored key pointers
  // stay valid as vocab_ rehashes, because unordered_map nodes do not move.
  for (const auto& [token, id_value] : vocab.items()) {
    if (token.size() > tokenizer_limits::kMaxTokenBytes) {
      throw TokenizerError(where + ": a vocabulary token is longer than " +
                           std::to_string(tokenizer_limits::kMaxTokenBytes) + " bytes");
    }
    const std::uint32_t id = as_token_id(id_value, where + ": id of vocabulary token \"" + token + "\"");
    const auto [it, inserted] = out->vocab_.emplace(token, id);
    if (inserted) out->vocab_by_id_.emplace(id, &it->first);
  }

  const json& merges = require(model, "merges", where);
  if (!merges.is_array()) throw TokenizerError(where + ": field \"merges\" must be a list");
  if (merges.size() > tokenizer_limits::kMaxMerges) {
    throw TokenizerError(where + ": more than " + std::to_string(tokenizer_limits::kMaxMerges) + " merges");
  }
  out->continuing_subword_prefix_ =
      optional_string_field(model, "continuing_subword_prefix", where, tokenizer_limits::kMaxTokenBytes);
  out->end_of_word_suffix_ = optional_string_field(model, "end_of_word_suffix", where, tokenizer_limits::kMaxTokenBytes);
  // The prefix is read before the merges, because a merged token's text drops it from the right
  // side.
  const std::string prefix = out->continuing_subword_prefix_.value_or("");
  out->merges_.reserve(merges.size());
  for (std::size_t i = 0; i < merges.size(); ++i) {
    auto [left, right] = read_merge(merges[i], i);
    auto id_of = [&](const std::string& token) {
      const auto it = out->vocab_.find(token);
      if (it == out->vocab_.end()) {
        throw TokenizerError(where + ": merge " + std::to_string(i + 1) + " refers to \"" + token +
                             "\", which is not in the vocabulary");
      }
      return it->second;
    };
    const std::uint32_t left_id = id_of(left);
    const std::uint32_t right_id = id_of(right);
    // With prefix "##", merging "a" and "##b" looks up "ab"; without a prefix the two texts are
    // simply joined. The left, the right and the joined text must all be in the vocabulary, or
    // from_json throws.
    const bool has_prefix = !prefix.empty() && right.compare(0, prefix.size(), prefix) == 0;
    const std::uint32_t new_id = id_of(left + (has_prefix ? right.substr(prefix.size()) : right));
    // A repeated pair takes its last rank, as the reference's map does.
    out->merges_[pair_key(left_id, right_id)] = {static_cast<std::uint32_t>(i), new_id};
  }

  // Built only after merges_ is complete; find_merge reads this table for every key except
  // kNoPair.
  out->build_flat_merges();
  out->unk_token_ = optional_string_field(model, "unk_token", where, tokenizer_limits::kMaxTokenBytes);
  out->fuse_unk_ = bool_field(model, "fuse_unk", false, where);
  out->byte_fallback_ = bool_field(model, "byte_fallback", false, where);
  out->ignore_merges_ = bool_field(model, "ignore_merges", false, where);
  // Byte 65, for example, checks "<0x41>" for byte fallback and the one-byte text "A" for
  // piece_id's quick path.
  for (int b = 0; b < 256; ++b) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    if (const auto it = out->vocab_.find(std::string_view(name)); it != out->vocab_.end()) {
      out->has_byte_token_[b] = true;
      out->byte_token_ids_[b] = it->second;
    }
    const char one = static_cast<char>(b);
    if (const auto it = out->vocab_.find(std::string_view(&one, 1)); it != out->vocab_.end()) {
      out->has_single_byte_[b] = true;
      out->single_byte_ids_[b] = it->second;
    }
  }
  // Built only after vocab_ is complete, since the index copies every token's bytes.
  out->vocab_index_.build(out->vocab_);
  if (out->unk_token_) {
    if (const auto it = out->vocab_.find(*out->unk_token_); it != out->vocab_.end()) out->unk_id_ = it->second;
  }
  out->short_scan_agrees_ = out->vocab_by_id_.size() == out->vocab_.size() &&
                            out->continuing_subword_prefix_.value_or("").empty();
  return out;
}

// Capacity is the smallest power of two, at least 16, that reaches twice the vocabulary size. At
// most half the slots are full, so a probe for an absent token always ends at an empty slot;
// 30,000 tokens give 65,536 slots. All token bytes are appended back to back in text_, and each
// slot keeps an offset and length into it.
void FlatTokenIndex::build(const TokenIdMap& vocab) {
  std::size_t capacity = 16;
  while (capacity < vocab.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  text_.clear();
  for (const auto& [token, id] : vocab) {
    const std::uint64_t h = short_text_hash(token);
    std::size_t i = h & mask_;
    while (slots_[i].length != kEmpty) i = (i + 1) & mask_;
    slots_[i] = {static_cast<std::uint32_t>(h >> 32), id, static_cast<std::uint32_t>(text_.size()),
                 static_cast<std::uint32_t>(token.size())};
    text_ += token;
  }
}

// Capacity is the smallest power of two, at least 16, that reaches 1.5 times the merge count, and
// `bits` tracks its exponent. For example, 50,000 merges need 75,000, which gives 131,072 slots,
// 17 bits and flat_shift_ 47.
void BpeModel::build_flat_merges() {
  // Two thirds full at most: a long text's words keep evicting the table
  // from the cache, so a smaller one loses less than its longer probes cost.
  std::size_t capacity = 16;
  int bits = 4;
  while (capacity < merges_.size() + merges_.size() / 2) {
    capacity *= 2;
    ++bits;
  }
  // kNoPair marks an empty slot, which is why a real kNoPair key cannot be stored here.
  flat_merges_.assign(capacity, FlatMerge{kNoPair, {}});
  flat_mask_ = capacity - 1;
  flat_shift_ = 64 - bits;
  for (const auto& [key, target] : merges_) {
    if (key == kNoPair) continue;  // looked up in merges_ itself
    // The key times a constant, keeping its top `bits` bits, is the same start slot that
    // find_merge computes.
    std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> flat_shift_;
    while (flat_merges_[i].key != kNoPair) i = (i + 1) & flat_mask_;
    flat_merges_[i] = {key, target};
  }
}

std::optional<std::uint32_t> BpeModel::token_to_id(std::string_view token) const { return vocab_index_.find(token); }

// The result points at vocab_'s own key text; null for an id no token has.
const std::string* BpeModel::id_to_token(std::uint32_t id) const {
  const auto it = vocab_by_id_.find(id);
  return it == vocab_by_id_.end() ? nullptr : it->second;
}

void BpeModel::tokenize(std::string_view word, std::vector<std::uint32_t>& out) const {
  if (word.empty()) return;
  // One hash serves the vocabulary and the cache.
  const std::uint64_t hash = short_text_hash(word);
  // With ignore_merges_, a word that is itself a token is emitted whole, before any cache or
  // merge.
  if (ignore_merges_) {
    if (const auto id = vocab_index_.find(word, hash)) {
      out.push_back(*id);
      return;
    }
  }
  // Words of kCacheMaxWordBytes or more bypass the cache entirely.
  if (word.size() >= kCacheMaxWordBytes) {
    merge_word(word, /*cut=*/true, out);
    return;
  }
  {
    std::lock_guard lock(cache_mutex_);
    if (cache_.append_ids(word, hash, out)) return;
  }
  // Merging runs unlocked, so two threads may merge the same word; add then keeps only the first
  // result. The new ids are those appended after `before`.
  const std::size_t before = out.size();
  merge_word(word, /*cut=*/true, out);
  std::lock_guard lock(cache_mutex_);
  cache_.add(word, hash, out.data() + before, out.size() - before);
}

// Slots are the smallest power of two, at least 16, that reaches 1.5 times capacity, so the table
// stays at most two thirds full and find always meets an empty slot. For 10,000 words that is
// 16,384 slots.
WordIdCache::WordIdCache(std::size_t capacity) : capacity_(capacity) {
  std::size_t slots = 16;
  while (slots < capacity + capacity / 2) slots *= 2;
  slots_.resize(slots);
  mask_ = slots - 1;
}

// Probing starts from the hash's low bits and stops at a zero text_length, leaving `at` on that
// empty slot for add to fill. A hit needs the tag from the high bits, the length and the bytes to
// match.
const WordIdCache::Slot* WordIdCache::find(std::string_view word, std::uint64_t hash, std::size_t& at) const {
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.text_length == 0) return nullptr;
    if (slot.tag == tag && slot.text_length == word.size() &&
        std::memcmp(text_.data() + slot.text_at, word.data(), word.size()) == 0) {
      return &slot;
    }
  }
}

bool WordIdCache::append_ids(std::string_view word, std::uint64_t hash, std::vector<std::uint32_t>& out) const {
  std::size_t at = 0;
  const Slot* slot = find(word, hash, at);
  if (!slot) return false;
  out.insert(out.end(), ids_.begin() + slot->ids_at, ids_.begin() + slot->ids_at + slot->id_count);
  return true;
}

void WordIdCache::add(std::string_view word, std::uint64_t hash, const std::uint32_t* ids, std::size_t count) {
  // Lengths and counts are stored in 16 bits and a zero length marks an empty slot, so empty words
  // and oversized words or id lists are refused. Once size_ reaches capacity_, nothing more is
  // added.
  if (size_ >= capacity_ || word.empty() || word.size() >= kMaxWordBytes || count >= 0xFFFF) return;
  std::size_t at = 0;
  if (find(word, hash, at)) return;  // another thread was first
  // Offsets point into text_ and ids_, which only grow, so earlier entries stay valid.
  slots_[at] = {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(text_.size()),
                static_cast<std::uint32_t>(ids_.size()), static_cast<std::uint16_t>(word.size()),
                static_cast<std::uint16_t>(count)};
  text_.append(word);
  ids_.insert(ids_.end(), ids, ids + count);
  ++size_;
}

void BpeModel::tokenize_uncut(std::string_view word, std::vector<std::uint32_t>& out) const {
  if (word.empty()) return;
  if (ignore_merges_) {
    if (const auto id = vocab_index_.find(word)) {
      out.push_back(*id);
      return;
    }
  }
  // cut=false also stops merge_stretch from taking the short scan.
  merge_word(word, /*cut=*/false, out);
}

namespace {

// Shorter words are merged whole: looking for breaks would cost more than it
// saves, and their queue stays small anyway.
constexpr std::size_t kCutFromBytes = 64;

// Steps allowed for working out where words break; far above what real
// vocabularies take (a few times their merges), so only a contrived one
// goes without.
constexpr std::size_t kBreaksWorkBudget = 64u << 20;

// Stretches of up to this many symbols are remembered.
constexpr std::size_t kCachedStretchSymbols = 64;

// Up to this many symbols a scan for the lowest pair beats a queue.
constexpr std::size_t kShortStretch = 48;

constexpr std::uint32_t kNoRank = ~std::uint32_t{0};

}  // namespace

// Symbols form a doubly linked list over array positions, with -1 ending it. A merged-away symbol
// is marked dead rather than removed, so queued positions keep their meaning. Each candidate
// carries the rank and result it was queued with, so it can be checked again when popped.
struct BpeModel::MergeScratch {
  struct Symbol {
    std::uint32_t id;
    std::int32_t prev;
    std::int32_t next;
    bool alive;
  };
  struct Candidate {
    std::uint32_t rank;
    std::int32_t pos;
    std::uint32_t new_id;
  };
  std::vector<Symbol> symbols;
  std::vector<Candidate> heap;
  std::vector<std::uint32_t> pending;  // the stretch being spelt
  std::string piece;                   // a character with prefix or suffix
};

void BpeModel::merge_word(std::string_view word, bool cut, std::vector<std::uint32_t>& out) const {
  // Spell the word with one symbol per character (or per byte when the
  // character is unknown and byte tokens exist), merging each stretch as
  // soon as a place where no merge joins ends it. The symbols in hand stay
  // as few as a stretch is long, however long the word: a whole text given
  // as one word would otherwise walk arrays many times the cache's size.
  const BpeWordBreaks* breaks = cut && word.size() >= kCutFromBytes ? word_breaks() : nullptr;
  // Kept from word to word on each thread: most words are a few symbols,
  // and fresh buffers for each would cost more than merging them.
  thread_local MergeScratch scratch;
  auto& pending = scratch.pending;
  pending.clear();
  pending.reserve(breaks ? 256 : word.size());
  // A long word's stretches repeat as a text's words do (a text with no
  // pre-tokenizer is one such word), so they are remembered by the symbols
  // they are spelt with, which alone decide what they merge to.
  auto merge_pending = [&] {
    // Single symbols, stretches over kCachedStretchSymbols, and stretches without breaks skip the
    // stretch cache.
    if (!breaks || pending.size() < 2 || pending.size() > kCachedStretchSymbols) {
      merge_stretch(pending.data(), pending.size(), out, scratch, cut);
      return;
    }
    // The key is the ids' raw bytes, four per id, so a 64-symbol stretch gives a 256-byte key,
    // well under the cache's word limit.
    const std::string_view key(reinterpret_cast<const char*>(pending.data()), pending.size() * sizeof(pending[0]));
    const std::uint64_t hash = short_text_hash(key);
    {
      std::lock_guard lock(cache_mutex_);
      if (stretch_cache_.append_ids(key, hash, out)) return;
    }
    const std::size_t before = out.size();
    merge_stretch(pending.data(), pending.size(), out, scratch, cut);
    std::lock_guard lock(cache_mutex_);
    stretch_cache_.add(key, hash, out.data() + before, out.size() - before);
  };
  auto emit = [&](std::uint32_t id) {
    // A stretch ends only where the last pending symbol and the new one cannot be joined by any
    // merge.
    if (breaks && !pending.empty() && !breaks->joinable(pending.back(), id)) {
      merge_pending();
      pending.clear();
    }
    pending.push_back(id);
  };
  // An unknown character is held back as one pending unk id. With fuse_unk_, three unknown
  // characters in a row give one unk id; without it they give three. Any known piece or byte
  // fallback flushes it first.
  bool has_pending_unk = false;
  auto flush_unk = [&] {
    if (has_pending_unk) emit(*unk_id_);
    has_pending_unk = false;
  };
  // Without a prefix or suffix a piece is the character itself, read in place.
  const bool bare = !continuing_subword_prefix_ && !end_of_word_suffix_;
  std::string& spelt = scratch.piece;
  for (std::size_t pos = 0; pos < word.size();) {
    const std::size_t start = pos;
    const auto lead = static_cast<unsigned char>(word[pos]);
    if (lead < 0x80) {
      ++pos;
    } else {
      next_utf8_char(word, pos);
    }
    std::string_view piece = word.substr(start, pos - start);
    if (!bare) {
      spelt.clear();
      // The prefix goes on every character but the first, the suffix only on the last: with "##"
      // and "</w>", "ab" is spelt "a" then "##b</w>".
      if (start != 0 && continuing_subword_prefix_) spelt += *continuing_subword_prefix_;
      spelt.append(piece);
      if (pos >= word.size() && end_of_word_suffix_) spelt += *end_of_word_suffix_;
      piece = spelt;
    }

    if (const auto id = piece_id(piece)) {
      flush_unk();
      emit(*id);
      continue;
    }
    // Byte fallback needs a byte token for every byte of the character; otherwise the character
    // falls through to the unknown token.
    if (byte_fallback_ &&
        std::all_of(piece.begin(), piece.end(), [this](char c) { return has_byte_token_[static_cast<unsigned char>(c)]; })) {
      flush_unk();
      for (const char c : piece) emit(byte_token_ids_[static_cast<unsigned char>(c)]);
      continue;
    }
    if (!unk_token_) continue;  // no unknown token: the character is dropped
    // This throws only when an unknown character actually occurs.
    if (!unk_id_) throw TokenizerError("the unknown token \"" + *unk_token_ + "\" is not in the vocabulary");
    if (has_pending_unk && fuse_unk_) continue;
    flush_unk();
    has_pending_unk = true;
  }
  flush_unk();
  // The final stretch still pending after the loop is merged here.
  if (!pending.empty()) merge_pending();
}



// Collects every id merge_word can emit before merging: one-character tokens, with or without the
// prefix in front or the suffix behind, every byte token, and the unk id. word_breaks builds its
// table from these. With prefix "##", both "a" and "##a" count, but "ab" does not.
std::vector<std::uint32_t> BpeModel::initial_ids() const {
  std::vector<std::uint32_t> ids;
  // A vocabulary token that is one character, with the subword prefix in
  // front or the word suffix behind it or both, as merge_word spells.
  auto one_character = [](std::string_view core) {
    return !core.empty() && utf8_char_length(core, 0) == core.size();
  };
  auto strip_suffix = [&](std::string_view text) {
    if (one_character(text)) return true;
    if (!end_of_word_suffix_ || end_of_word_suffix_->empty()) return false;
    const std::string& suffix = *end_of_word_suffix_;
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix &&
           one_character(text.substr(0, text.size() - suffix.size()));
  };
  for (const auto& [token, id] : vocab_) {
    std::string_view text = token;
    bool initial = strip_suffix(text);
    if (!initial && continuing_subword_prefix_ && !continuing_subword_prefix_->empty() &&
        text.substr(0, continuing_subword_prefix_->size()) == *continuing_subword_prefix_) {
      initial = strip_suffix(text.substr(continuing_subword_prefix_->size()));
    }
    if (initial) ids.push_back(id);
  }
  for (int b = 0; b < 256; ++b) {
    if (has_byte_token_[b]) ids.push_back(byte_token_ids_[b]);
  }
  if (unk_token_) {
    if (const auto it = vocab_.find(*unk_token_); it != vocab_.end()) ids.push_back(it->second);
  }
  return ids;
}

const BpeWordBreaks* BpeModel::word_breaks() const {
  // call_once makes the first long word build the table while concurrent callers wait. Each rule
  // is rebuilt from the key's two halves. When build leaves breaks_ empty, every later call
  // returns null and words go uncut.
  std::call_once(breaks_once_, [this] {
    std::vector<BpeMergeRule> rules;
    rules.reserve(merges_.size());
    for (const auto& [key, target] : merges_) {
      rules.push_back({static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key), target.new_id});
    }
    breaks_ = BpeWordBreaks::build(rules, initial_ids(), kBreaksWorkBudget);
  });
  return breaks_ ? &*breaks_ : nullptr;
}

// Each adjacent pair that has a merge is queued as rank, left position and result, and the lowest
// rank pops first. A popped candidate is skipped when its left symbol is dead or the pair no
// longer yields the queued result. After each merge, the pairs on both sides of the new symbol are
// queued.
void BpeModel::merge_stretch(const std::uint32_t* ids, std::size_t n, std::vector<std::uint32_t>& out,
                             MergeScratch& scratch, bool scan_short) const {
  if (n == 1) {
    out.push_back(ids[0]);
    return;
  }
  if (scan_short && n <= kShortStretch && short_scan_agrees_) {
    merge_short_stretch(ids, n, out, scratch);
    return;
  }
  auto& symbols = scratch.symbols;
  symbols.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    symbols[i] = {ids[i], static_cast<std::int32_t>(i) - 1, i + 1 < n ? static_cast<std::int32_t>(i + 1) : -1, true};
  }
  using Candidate = MergeScratch::Candidate;
  // Lowest rank first; on equal ranks the leftmost pair.
  auto later = [](const Candidate& a, const Candidate& b) { return a.rank != b.rank ? a.rank > b.rank : a.pos > b.pos; };
  auto& heap = scratch.heap;
  heap.clear();
  auto push_pair = [&](std::int32_t pos) {
    const std::int32_t next = symbols[pos].next;
    if (next < 0) return;
    const MergeTarget* merge = find_merge(pair_key(symbols[pos].id, symbols[next].id));
    if (!merge) return;
    heap.push_back({merge->rank, pos, merge->new_id});
    std::push_heap(heap.begin(), heap.end(), later);
  };
  for (std::size_t i = 0; i + 1 < n; ++i) push_pair(static_cast<std::int32_t>(i));

  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    const Candidate top = heap.back();
    heap.pop_back();
    auto& left = symbols[top.pos];
    if (!left.alive || left.next < 0) continue;
    auto& right = symbols[left.next];
    // The pair may have changed since it was queued.
    const MergeTarget* merge = find_merge(pair_key(left.id, right.id));
    if (!merge || merge->new_id != top.new_id) continue;
    left.id = top.new_id;
    right.alive = false;
    left.next = right.next;
    if (left.next >= 0) symbols[left.next].prev = top.pos;
    if (left.prev >= 0) push_pair(left.prev);
    push_pair(top.pos);
  }
  // Merges always keep the left symbol, so position 0 never dies and the list always starts there.
  for (std::int32_t i = 0; i >= 0; i = symbols[i].next) out.push_back(symbols[i].id);
}

// Keeps symbols, pair ranks and results in fixed arrays; each round picks the lowest rank, merges
// that pair, shifts the tail down one and looks up again only the pairs touching the new symbol.
// For [a, b, c] where b+c ranks 2 and a+b ranks 5, b and c merge first, then a with bc is looked
// up.
void BpeModel::merge_short_stretch(const std::uint32_t* ids, std::size_t n, std::vector<std::uint32_t>& out,
                                   MergeScratch&) const {
  std::uint32_t sym[kShortStretch];
  std::uint32_t rank[kShortStretch];
  std::uint32_t result[kShortStretch];
  std::copy(ids, ids + n, sym);
  auto look = [&](std::size_t i) {
    const MergeTarget* merge = find_merge(pair_key(sym[i], sym[i + 1]));
    rank[i] = merge ? merge->rank : kNoRank;
    result[i] = merge ? merge->new_id : 0;
  };
  for (std::size_t i = 0; i + 1 < n; ++i) look(i);
  std::size_t m = n;
  while (m > 1) {
    std::size_t best = 0;
    // Strict < keeps the leftmost of equal ranks, matching the queue's tie rule; pairs 0 to m-2
    // are compared.
    for (std::size_t i = 1; i + 1 < m; ++i) {
      if (rank[i] < rank[best]) best = i;
    }
    // kNoRank is the largest value, so the best pair has none only when no pair merges.
    if (rank[best] == kNoRank) break;
    sym[best] = result[best];
    // The right symbol goes; pairs after it move down one place.
    for (std::size_t i = best + 1; i + 1 < m; ++i) sym[i] = sym[i + 1];
    for (std::size_t i = best + 1; i + 2 < m; ++i) {
      rank[i] = rank[i + 1];
      result[i] = result[i + 1];
    }
    --m;
    // look(best) needs a right neighbour, which exists only while best + 1 < m.
    if (best + 1 < m) look(best);
    if (best > 0) look(best - 1);
  }
  out.insert(out.end(), sym, sym + m);
}

}  // namespace qb
