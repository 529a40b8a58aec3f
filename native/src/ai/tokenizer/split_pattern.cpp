#include "ai/tokenizer/split_pattern.h"

#include <algorithm>

#include "ai/tokenizer/onig_regex.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

std::vector<MatchSegment> segments_from_matches(const std::vector<std::pair<std::size_t, std::size_t>>& matches,
                                                std::size_t length) {
  std::vector<MatchSegment> out;
  std::size_t prev = 0;
  for (const auto& [start, end] : matches) {
    if (prev != start) out.push_back({prev, start, false});
    out.push_back({start, end, true});
    prev = end;
  }
  if (prev != length) out.push_back({prev, length, false});
  return out;
}

}  // namespace

SplitBehavior parse_split_behavior(std::string_view name) {
  if (name == "Removed") return SplitBehavior::Removed;
  if (name == "Isolated") return SplitBehavior::Isolated;
  if (name == "MergedWithPrevious") return SplitBehavior::MergedWithPrevious;
  if (name == "MergedWithNext") return SplitBehavior::MergedWithNext;
  if (name == "Contiguous") return SplitBehavior::Contiguous;
  throw TokenizerError("unknown split behavior \"" + std::string(name) + "\"");
}

std::vector<MatchSegment> regex_segments(const OnigRegex& regex, std::string_view text) {
  if (text.empty()) return {{0, 0, false}};
  return segments_from_matches(regex.find_all(text), text.size());
}

std::vector<MatchSegment> literal_segments(std::string_view needle, std::string_view text) {
  if (text.empty()) return {{0, 0, false}};
  if (needle.empty()) return {{0, text.size(), false}};
  std::vector<std::pair<std::size_t, std::size_t>> matches;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) {
    matches.emplace_back(at, at + needle.size());
  }
  return segments_from_matches(matches, text.size());
}

std::vector<MatchSegment> char_segments(const std::function<bool(char32_t)>& pred, std::string_view text) {
  if (text.empty()) return {{0, 0, false}};
  std::vector<MatchSegment> out;
  std::size_t gap_start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t cp = next_utf8_char(text, pos);
    if (pred(cp)) {
      if (gap_start < at) out.push_back({gap_start, at, false});
      out.push_back({at, pos, true});
      gap_start = pos;
    }
  }
  if (gap_start < text.size()) out.push_back({gap_start, text.size(), false});
  return out;
}

void invert_segments(std::vector<MatchSegment>& segments) {
  for (auto& s : segments) s.is_match = !s.is_match;
}

std::vector<std::pair<std::size_t, std::size_t>> apply_split_behavior(const std::vector<MatchSegment>& segments,
                                                                     SplitBehavior behavior) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  bool previous_match = false;
  switch (behavior) {
    case SplitBehavior::Isolated:
      for (const auto& s : segments) out.emplace_back(s.start, s.end);
      break;
    case SplitBehavior::Removed:
      for (const auto& s : segments) {
        if (!s.is_match) out.emplace_back(s.start, s.end);
      }
      break;
    case SplitBehavior::Contiguous:
      for (const auto& s : segments) {
        if (s.is_match == previous_match && !out.empty()) {
          out.back().second = s.end;
        } else {
          out.emplace_back(s.start, s.end);
        }
        previous_match = s.is_match;
      }
      break;
    case SplitBehavior::MergedWithPrevious:
      for (const auto& s : segments) {
        if (s.is_match && !previous_match && !out.empty()) {
          out.back().second = s.end;
        } else {
          out.emplace_back(s.start, s.end);
        }
        previous_match = s.is_match;
      }
      break;
    case SplitBehavior::MergedWithNext:
      for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->is_match && !previous_match && !out.empty()) {
          out.back().first = it->start;
        } else {
          out.emplace_back(it->start, it->end);
        }
        previous_match = it->is_match;
      }
      std::reverse(out.begin(), out.end());
      break;
  }
  return out;
}

void split_pieces(std::vector<TextPiece>& pieces, const MatchFinder& finder, SplitBehavior behavior) {
  std::vector<TextPiece> result;
  result.reserve(pieces.size());
  for (auto& piece : pieces) {
    if (piece.added_token_id) {
      result.push_back(std::move(piece));
      continue;
    }
    for (const auto& [start, end] : apply_split_behavior(finder(piece.text), behavior)) {
      if (start == end) continue;
      result.push_back({piece.text.substr(start, end - start), piece.at_start && start == 0, std::nullopt});
    }
  }
  pieces = std::move(result);
}

}  // namespace qb
