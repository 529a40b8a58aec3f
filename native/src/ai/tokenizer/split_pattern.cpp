#include "ai/tokenizer/split_pattern.h"

#include "ai/tokenizer/onig_regex.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

SplitBehavior parse_split_behavior(std::string_view name) {
  if (name == "Removed") return SplitBehavior::Removed;
  if (name == "Isolated") return SplitBehavior::Isolated;
  if (name == "MergedWithPrevious") return SplitBehavior::MergedWithPrevious;
  if (name == "MergedWithNext") return SplitBehavior::MergedWithNext;
  if (name == "Contiguous") return SplitBehavior::Contiguous;
  throw TokenizerError("unknown split behavior \"" + std::string(name) + "\"");
}

namespace {

// Matches given in order become matches with the gaps between them.
class SegmentsOfMatches {
 public:
  SegmentsOfMatches(std::size_t length, SegmentSink sink) : length_(length), sink_(sink) {}
  void match(std::size_t start, std::size_t end) {
    if (covered_ != start) sink_({covered_, start, false});
    sink_({start, end, true});
    covered_ = end;
  }
  void finish() {
    if (covered_ != length_ || length_ == 0) sink_({covered_, length_, false});
  }

 private:
  std::size_t length_;
  SegmentSink sink_;
  std::size_t covered_ = 0;
};

}  // namespace

void for_each_search_segment(std::string_view text, FunctionRef<void(MatchSink)> search, SegmentSink sink) {
  SegmentsOfMatches segments(text.size(), sink);
  if (!text.empty()) search([&](std::size_t start, std::size_t end) { segments.match(start, end); });
  segments.finish();
}

void for_each_regex_segment(const OnigRegex& regex, std::string_view text, SegmentSink sink) {
  for_each_search_segment(text, [&](MatchSink found) { regex.for_each_match(text, found); }, sink);
}

void for_each_literal_segment(std::string_view needle, std::string_view text, SegmentSink sink) {
  SegmentsOfMatches segments(text.size(), sink);
  if (!needle.empty()) {
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) {
      segments.match(at, at + needle.size());
    }
  }
  segments.finish();
}

void for_each_char_segment(const std::function<bool(char32_t)>& pred, std::string_view text, SegmentSink sink) {
  SegmentsOfMatches segments(text.size(), sink);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (pred(next_utf8_char(text, pos))) segments.match(at, pos);
  }
  segments.finish();
}

void SplitRanges::flush() {
  if (held_) sink_(held_->start, held_->end);
  held_.reset();
}

void SplitRanges::add(const MatchSegment& s) {
  switch (behavior_) {
    case SplitBehavior::Isolated:
      sink_(s.start, s.end);
      break;
    case SplitBehavior::Removed:
      if (!s.is_match) sink_(s.start, s.end);
      break;
    case SplitBehavior::Contiguous:
      // A run of matches, or of gaps, is one range.
      if (held_ && s.is_match == previous_match_) {
        held_->end = s.end;
      } else {
        flush();
        held_ = s;
      }
      break;
    case SplitBehavior::MergedWithPrevious:
      // A match joins the gap before it.
      if (held_ && s.is_match && !previous_match_) {
        held_->end = s.end;
      } else {
        flush();
        held_ = s;
      }
      break;
    case SplitBehavior::MergedWithNext:
      // A match joins the gap after it; only a lone match is ever held.
      if (held_ && !s.is_match) {
        sink_(held_->start, s.end);
        held_.reset();
      } else {
        flush();
        if (s.is_match) {
          held_ = s;
        } else {
          sink_(s.start, s.end);
        }
      }
      break;
  }
  previous_match_ = s.is_match;
}

void SplitRanges::finish() { flush(); }

}  // namespace qb
