#include "ai/tokenizer/pre_tokenizer.h"

#include <string>
#include <utility>

#include "ai/tokenizer/byte_level.h"
#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/metaspace.h"
#include "ai/tokenizer/onig_regex.h"
#include "ai/tokenizer/replace_pattern.h"
#include "ai/tokenizer/split_pattern.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "ai/tokenizer/unicode_props.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

// Hands on the non-empty ranges of `text` that `behavior` keeps of the
// segments `find` gives, each with the start flag of its own place.
template <class Find>
void split_words(std::string_view text, bool at_start, SplitBehavior behavior, bool invert, const Find& find,
                 WordSink sink) {
  const auto kept = [&](std::size_t start, std::size_t end) {
    if (start != end) sink(text.substr(start, end - start), at_start && start == 0);
  };
  SplitRanges ranges(behavior, kept);  // holds on to `kept`, which outlives it
  find(text, [&](const MatchSegment& s) {
    ranges.add(invert ? MatchSegment{s.start, s.end, !s.is_match} : s);
  });
  ranges.finish();
}

class ByteLevelStep final : public PreTokenizeStep {
 public:
  ByteLevelStep(bool add_prefix_space, bool use_regex) : add_prefix_space_(add_prefix_space) {
    if (use_regex) {
      static const auto gpt2 = std::make_shared<const OnigRegex>(byte_level::kGpt2Pattern);
      regex_ = gpt2;
    }
  }
  void split(std::string_view text, bool at_start, WordScratch& scratch, WordSink sink) const override {
    std::string_view source = text;
    // Every piece gets the space, not only the first: that is what the
    // reference does after added tokens have cut the text.
    if (add_prefix_space_ && (text.empty() || text[0] != ' ')) {
      scratch.text.assign(" ");
      scratch.text.append(text);
      source = scratch.text;
    }
    auto encoded = [&](std::string_view part, bool part_at_start) {
      byte_level::encode_bytes(part, scratch.word);
      sink(scratch.word, part_at_start);
    };
    if (!regex_) {
      encoded(source, at_start);
      return;
    }
    split_words(source, at_start, SplitBehavior::Isolated, false,
                [this](std::string_view t, SegmentSink found) { for_each_regex_segment(*regex_, t, found); }, encoded);
  }

 private:
  bool add_prefix_space_;
  std::shared_ptr<const OnigRegex> regex_;
};

class MetaspaceStep final : public PreTokenizeStep {
 public:
  explicit MetaspaceStep(MetaspaceSettings settings) : s_(std::move(settings)) {}
  void split(std::string_view text, bool at_start, WordScratch& scratch, WordSink sink) const override {
    std::string& out = scratch.text;
    out.clear();
    // No second marker in front of one that is there already, or that a
    // leading space becomes.
    const bool starts_with_marker = text.starts_with(' ') || text.starts_with(s_.replacement_text);
    const bool prepend = !starts_with_marker && (s_.prepend_scheme == PrependScheme::Always ||
                                                (s_.prepend_scheme == PrependScheme::First && at_start));
    if (prepend) out.append(s_.replacement_text);
    for (const char c : text) {
      if (c == ' ') {
        out.append(s_.replacement_text);
      } else {
        out.push_back(c);
      }
    }
    if (!s_.split) {
      sink(out, at_start);
      return;
    }
    const char32_t marker = s_.replacement;
    split_words(out, at_start, SplitBehavior::MergedWithNext, false,
                [marker](std::string_view t, SegmentSink found) {
                  for_each_char_segment([marker](char32_t c) { return c == marker; }, t, found);
                },
                sink);
  }

 private:
  MetaspaceSettings s_;
};

class SplitStep final : public PreTokenizeStep {
 public:
  SplitStep(TextPattern pattern, SplitBehavior behavior, bool invert)
      : pattern_(std::move(pattern)), behavior_(behavior), invert_(invert) {}
  void split(std::string_view text, bool at_start, WordScratch&, WordSink sink) const override {
    split_words(text, at_start, behavior_, invert_,
                [this](std::string_view t, SegmentSink found) { pattern_.for_each_segment(t, found); }, sink);
  }

 private:
  TextPattern pattern_;
  SplitBehavior behavior_;
  bool invert_;
};

class DigitsStep final : public PreTokenizeStep {
 public:
  explicit DigitsStep(bool individual) : individual_(individual) {}
  void split(std::string_view text, bool at_start, WordScratch&, WordSink sink) const override {
    split_words(text, at_start, individual_ ? SplitBehavior::Isolated : SplitBehavior::Contiguous, false,
                [](std::string_view t, SegmentSink found) { for_each_char_segment(unicode_props::is_numeric, t, found); },
                sink);
  }

 private:
  bool individual_;
};

void parse_steps(const json& node, int depth, std::vector<std::unique_ptr<PreTokenizeStep>>& steps) {
  using namespace json_fields;
  if (depth > tokenizer_limits::kMaxComponentDepth) throw TokenizerError("pre_tokenizer Sequence nests too deeply");
  const std::string type = component_type(node, "pre_tokenizer");
  const std::string where = "pre_tokenizer " + type;
  if (type == "Sequence") {
    const json& list = require(node, "pretokenizers", where);
    if (!list.is_array() || list.size() > tokenizer_limits::kMaxSequenceItems) {
      throw TokenizerError(where + ": field \"pretokenizers\" must be a list of at most " +
                           std::to_string(tokenizer_limits::kMaxSequenceItems) + " pre-tokenizers");
    }
    for (const auto& item : list) parse_steps(item, depth + 1, steps);
    return;
  }
  if (type == "ByteLevel") {
    // trim_offsets only moves offsets, which this tokenizer does not report.
    bool_field(node, "trim_offsets", true, where);
    steps.push_back(std::make_unique<ByteLevelStep>(bool_field(node, "add_prefix_space", true, where),
                                                    bool_field(node, "use_regex", true, where)));
    return;
  }
  if (type == "Metaspace") {
    steps.push_back(std::make_unique<MetaspaceStep>(parse_metaspace_settings(node, where)));
    return;
  }
  if (type == "Split") {
    steps.push_back(std::make_unique<SplitStep>(
        TextPattern::from_json(require(node, "pattern", where), where),
        parse_split_behavior(string_field(node, "behavior", where, 32)), bool_field(node, "invert", false, where)));
    return;
  }
  if (type == "Digits") {
    unicode_props::require_unicode_rules(where);
    steps.push_back(std::make_unique<DigitsStep>(bool_field(node, "individual_digits", false, where)));
    return;
  }
  throw TokenizerError("unsupported pre_tokenizer type \"" + type + "\"");
}

}  // namespace

PreTokenizer::PreTokenizer(std::vector<std::unique_ptr<PreTokenizeStep>> steps) : steps_(std::move(steps)) {}
PreTokenizer::~PreTokenizer() = default;

void PreTokenizer::Pass::words(std::string_view text, bool at_start, WordSink sink) { feed(0, text, at_start, sink); }

void PreTokenizer::Pass::feed(std::size_t step, std::string_view text, bool at_start, WordSink sink) {
  if (step == pre_.steps_.size()) {
    sink(text, at_start);
    return;
  }
  pre_.steps_[step]->split(text, at_start, scratch_[step], [&](std::string_view word, bool word_at_start) {
    made_[step] += word.size();
    if (made_[step] > tokenizer_limits::kMaxWorkingBytes) {
      throw TokenizerError("text grew beyond " + std::to_string(tokenizer_limits::kMaxWorkingBytes) +
                           " bytes while encoding");
    }
    feed(step + 1, word, word_at_start, sink);
  });
}

void PreTokenizer::pre_tokenize(std::vector<TextPiece>& pieces) const {
  std::vector<TextPiece> out;
  out.reserve(pieces.size());
  Pass pass(*this);
  for (auto& piece : pieces) {
    if (piece.added_token_id) {
      out.push_back(std::move(piece));
      continue;
    }
    pass.words(piece.text, piece.at_start, [&](std::string_view word, bool at_start) {
      out.push_back({std::string(word), at_start, std::nullopt});
    });
  }
  pieces = std::move(out);
}

std::unique_ptr<PreTokenizer> parse_pre_tokenizer(const json& node) {
  std::vector<std::unique_ptr<PreTokenizeStep>> steps;
  parse_steps(node, 0, steps);
  return std::make_unique<PreTokenizer>(std::move(steps));
}

}  // namespace qb
