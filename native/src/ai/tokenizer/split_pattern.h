#pragma once
// Splitting a piece of text around the matches of a pattern, with the five
// ways of treating the delimiters that tokenizer files name. Everything here
// goes one segment at a time: a long text cut into a million words never has
// them all in hand.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "util/function_ref.h"

namespace qb {

class OnigRegex;

enum class SplitBehavior { Removed, Isolated, MergedWithPrevious, MergedWithNext, Contiguous };

// Parses "Removed", "Isolated", ...; throws TokenizerError on anything else.
SplitBehavior parse_split_behavior(std::string_view name);

// A cover of the text by consecutive byte ranges, each a match or a gap.
// An empty text is covered by one empty gap.
struct MatchSegment {
  std::size_t start = 0;
  std::size_t end = 0;
  bool is_match = false;
};
using SegmentSink = FunctionRef<void(const MatchSegment&)>;
using MatchSink = FunctionRef<void(std::size_t start, std::size_t end)>;

// The matches `search` hands to its sink (in order, none overlapping) with
// the gaps between them.
void for_each_search_segment(std::string_view text, FunctionRef<void(MatchSink)> search, SegmentSink sink);
void for_each_regex_segment(const OnigRegex& regex, std::string_view text, SegmentSink sink);
void for_each_literal_segment(std::string_view needle, std::string_view text, SegmentSink sink);
// Every character for which `pred` holds is a match of its own.
void for_each_char_segment(const std::function<bool(char32_t)>& pred, std::string_view text, SegmentSink sink);

// Turns the segments, fed in order, into the byte ranges the behaviour
// keeps, each handed on as soon as no later segment can change it. Empty
// ranges are handed on too (callers drop them). `sink` is held, so what it
// refers to must outlive this.
class SplitRanges {
 public:
  using RangeSink = FunctionRef<void(std::size_t start, std::size_t end)>;
  SplitRanges(SplitBehavior behavior, RangeSink sink) : behavior_(behavior), sink_(sink) {}
  void add(const MatchSegment& segment);
  // Hands on the range still held; call once after the last segment.
  void finish();

 private:
  void flush();

  SplitBehavior behavior_;
  RangeSink sink_;
  // The last range, kept while the next segment may still join it.
  std::optional<MatchSegment> held_;
  bool previous_match_ = false;
};

}  // namespace qb
