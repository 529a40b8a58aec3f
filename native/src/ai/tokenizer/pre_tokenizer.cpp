#include "ai/tokenizer/pre_tokenizer.h"

#include <string>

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

class SequencePreTokenizer final : public PreTokenizer {
 public:
  explicit SequencePreTokenizer(std::vector<std::unique_ptr<PreTokenizer>> steps) : steps_(std::move(steps)) {}
  void pre_tokenize(std::vector<TextPiece>& pieces) const override {
    // Each step may double the text (ByteLevel spells bytes as up to two
    // bytes), so a chain of them is bounded step by step, not at the end.
    for (const auto& step : steps_) {
      step->pre_tokenize(pieces);
      check_working_size(pieces);
    }
  }

 private:
  std::vector<std::unique_ptr<PreTokenizer>> steps_;
};

class ByteLevelPreTokenizer final : public PreTokenizer {
 public:
  ByteLevelPreTokenizer(bool add_prefix_space, bool use_regex) : add_prefix_space_(add_prefix_space) {
    if (use_regex) {
      static const auto gpt2 = std::make_shared<const OnigRegex>(byte_level::kGpt2Pattern);
      regex_ = gpt2;
    }
  }
  void pre_tokenize(std::vector<TextPiece>& pieces) const override {
    if (add_prefix_space_) {
      // Every piece gets the space, not only the first: that is what the
      // reference does after added tokens have cut the text.
      for (auto& p : pieces) {
        if (!p.added_token_id && (p.text.empty() || p.text[0] != ' ')) p.text.insert(0, " ");
      }
    }
    if (regex_) {
      const OnigRegex& regex = *regex_;
      split_pieces(pieces, [&regex](std::string_view text) { return regex_segments(regex, text); },
                   SplitBehavior::Isolated);
    }
    for (auto& p : pieces) {
      if (!p.added_token_id) p.text = byte_level::encode_bytes(p.text);
    }
  }

 private:
  bool add_prefix_space_;
  std::shared_ptr<const OnigRegex> regex_;
};

class MetaspacePreTokenizer final : public PreTokenizer {
 public:
  explicit MetaspacePreTokenizer(MetaspaceSettings settings) : s_(std::move(settings)) {}
  void pre_tokenize(std::vector<TextPiece>& pieces) const override {
    for (auto& p : pieces) {
      if (p.added_token_id) continue;
      std::string out;
      out.reserve(p.text.size() + 8);
      for (const char c : p.text) {
        if (c == ' ') {
          out.append(s_.replacement_text);
        } else {
          out.push_back(c);
        }
      }
      const bool starts_with_marker = out.compare(0, s_.replacement_text.size(), s_.replacement_text) == 0;
      const bool prepend = !starts_with_marker && (s_.prepend_scheme == PrependScheme::Always ||
                                                   (s_.prepend_scheme == PrependScheme::First && p.at_start));
      if (prepend) out.insert(0, s_.replacement_text);
      p.text = std::move(out);
    }
    if (s_.split) {
      const char32_t marker = s_.replacement;
      split_pieces(pieces, [marker](std::string_view text) {
            return char_segments([marker](char32_t c) { return c == marker; }, text);
          },
          SplitBehavior::MergedWithNext);
    }
  }

 private:
  MetaspaceSettings s_;
};

class SplitPreTokenizer final : public PreTokenizer {
 public:
  SplitPreTokenizer(TextPattern pattern, SplitBehavior behavior, bool invert)
      : pattern_(std::move(pattern)), behavior_(behavior), invert_(invert) {}
  void pre_tokenize(std::vector<TextPiece>& pieces) const override {
    split_pieces(pieces, [this](std::string_view text) {
          auto segments = pattern_.segments(text);
          if (invert_) invert_segments(segments);
          return segments;
        },
        behavior_);
  }

 private:
  TextPattern pattern_;
  SplitBehavior behavior_;
  bool invert_;
};

class DigitsPreTokenizer final : public PreTokenizer {
 public:
  explicit DigitsPreTokenizer(bool individual) : individual_(individual) {}
  void pre_tokenize(std::vector<TextPiece>& pieces) const override {
    split_pieces(pieces, [](std::string_view text) { return char_segments(unicode_props::is_numeric, text); },
                 individual_ ? SplitBehavior::Isolated : SplitBehavior::Contiguous);
  }

 private:
  bool individual_;
};

}  // namespace

std::unique_ptr<PreTokenizer> parse_pre_tokenizer(const json& node, int depth) {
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
    std::vector<std::unique_ptr<PreTokenizer>> steps;
    for (const auto& item : list) steps.push_back(parse_pre_tokenizer(item, depth + 1));
    return std::make_unique<SequencePreTokenizer>(std::move(steps));
  }
  if (type == "ByteLevel") {
    // trim_offsets only moves offsets, which this tokenizer does not report.
    bool_field(node, "trim_offsets", true, where);
    return std::make_unique<ByteLevelPreTokenizer>(bool_field(node, "add_prefix_space", true, where),
                                                   bool_field(node, "use_regex", true, where));
  }
  if (type == "Metaspace") return std::make_unique<MetaspacePreTokenizer>(parse_metaspace_settings(node, where));
  if (type == "Split") {
    return std::make_unique<SplitPreTokenizer>(
        TextPattern::from_json(require(node, "pattern", where), where),
        parse_split_behavior(string_field(node, "behavior", where, 32)), bool_field(node, "invert", false, where));
  }
  if (type == "Digits") {
    unicode_props::require_unicode_rules(where);
    return std::make_unique<DigitsPreTokenizer>(bool_field(node, "individual_digits", false, where));
  }
  throw TokenizerError("unsupported pre_tokenizer type \"" + type + "\"");
}

}  // namespace qb
