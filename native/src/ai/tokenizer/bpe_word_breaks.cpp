#include "ai/tokenizer/bpe_word_breaks.h"

#include <unordered_map>

namespace qb {

PairSet::PairSet(std::size_t expected) {
  std::size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  slots_.assign(capacity, kEmpty);
  mask_ = capacity - 1;
}

void PairSet::grow() {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(old.size() * 2, kEmpty);
  mask_ = slots_.size() - 1;
  for (const std::uint64_t key : old) {
    if (key == kEmpty) continue;
    std::size_t i = slot_of(key);
    while (slots_[i] != kEmpty) i = (i + 1) & mask_;
    slots_[i] = key;
  }
}

void PairSet::insert(std::uint64_t key) {
  if (key == kEmpty) {
    if (!has_empty_key_) ++size_;
    has_empty_key_ = true;
    return;
  }
  if ((size_ + 1) * 2 > slots_.size()) grow();
  std::size_t i = slot_of(key);
  for (; slots_[i] != kEmpty; i = (i + 1) & mask_) {
    if (slots_[i] == key) return;
  }
  slots_[i] = key;
  ++size_;
}

namespace {

// Tokens as dense indices, and for each one the tokens whose merges take it
// as the left part (those start as it starts) or the right part (those end
// as it ends).
struct MergeGraph {
  std::unordered_map<std::uint32_t, std::uint32_t> index;
  std::vector<std::uint32_t> ids;
  std::vector<std::vector<std::uint32_t>> made_from_left;
  std::vector<std::vector<std::uint32_t>> made_from_right;

  std::uint32_t add(std::uint32_t id) {
    const auto [it, inserted] = index.emplace(id, static_cast<std::uint32_t>(ids.size()));
    if (inserted) {
      ids.push_back(id);
      made_from_left.emplace_back();
      made_from_right.emplace_back();
    }
    return it->second;
  }
};

// For every token, the initial symbols it may begin (or end) with, found by
// walking from each initial symbol to every token built on it. False when
// the walk would take more than `budget` steps.
bool spread_initial(const MergeGraph& graph, const std::vector<std::vector<std::uint32_t>>& edges,
                    const std::vector<std::uint32_t>& initial, std::size_t& budget,
                    std::vector<std::vector<std::uint32_t>>& reached_by) {
  reached_by.assign(graph.ids.size(), {});
  std::vector<std::uint32_t> stamp(graph.ids.size(), 0);
  std::vector<std::uint32_t> stack;
  std::uint32_t walk = 0;
  for (const std::uint32_t start : initial) {
    ++walk;
    stack.assign(1, start);
    stamp[start] = walk;
    while (!stack.empty()) {
      const std::uint32_t at = stack.back();
      stack.pop_back();
      if (budget == 0) return false;
      --budget;
      reached_by[at].push_back(graph.ids[start]);
      for (const std::uint32_t next : edges[at]) {
        if (budget == 0) return false;
        --budget;
        if (stamp[next] == walk) continue;
        stamp[next] = walk;
        stack.push_back(next);
      }
    }
  }
  return true;
}

}  // namespace

std::optional<BpeWordBreaks> BpeWordBreaks::build(const std::vector<BpeMergeRule>& merges,
                                                  const std::vector<std::uint32_t>& initial,
                                                  std::size_t work_budget) {
  MergeGraph graph;
  std::vector<std::uint32_t> initial_index;
  initial_index.reserve(initial.size());
  for (const std::uint32_t id : initial) initial_index.push_back(graph.add(id));
  for (const auto& m : merges) {
    const std::uint32_t left = graph.add(m.left);
    const std::uint32_t right = graph.add(m.right);
    const std::uint32_t result = graph.add(m.result);
    graph.made_from_left[left].push_back(result);
    graph.made_from_right[right].push_back(result);
  }
  // An id listed twice would only be walked twice.
  std::vector<bool> seen(graph.ids.size(), false);
  std::vector<std::uint32_t> starts;
  for (const std::uint32_t i : initial_index) {
    if (!seen[i]) starts.push_back(i);
    seen[i] = true;
  }

  std::size_t budget = work_budget;
  std::vector<std::vector<std::uint32_t>> first_of;
  std::vector<std::vector<std::uint32_t>> last_of;
  if (!spread_initial(graph, graph.made_from_left, starts, budget, first_of)) return std::nullopt;
  if (!spread_initial(graph, graph.made_from_right, starts, budget, last_of)) return std::nullopt;

  BpeWordBreaks breaks;
  breaks.joinable_ = PairSet(merges.size());
  for (const auto& m : merges) {
    const auto& ends = last_of[graph.index.at(m.left)];
    const auto& begins = first_of[graph.index.at(m.right)];
    for (const std::uint32_t a : ends) {
      for (const std::uint32_t b : begins) {
        if (budget == 0) return std::nullopt;
        --budget;
        breaks.joinable_.insert((static_cast<std::uint64_t>(a) << 32) | b);
      }
    }
  }
  return breaks;
}

}  // namespace qb
