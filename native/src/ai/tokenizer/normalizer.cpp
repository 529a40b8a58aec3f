#include "ai/tokenizer/normalizer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/replace_pattern.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "ai/tokenizer/unicode_props.h"

namespace qb {

namespace {

class SequenceNormalizer final : public Normalizer {
 public:
  explicit SequenceNormalizer(std::vector<std::unique_ptr<Normalizer>> steps) : steps_(std::move(steps)) {}
  void normalize(std::string& text) const override {
    for (const auto& step : steps_) step->normalize(text);
  }

 private:
  std::vector<std::unique_ptr<Normalizer>> steps_;
};

class PrependNormalizer final : public Normalizer {
 public:
  explicit PrependNormalizer(std::string prefix) : prefix_(std::move(prefix)) {}
  void normalize(std::string& text) const override {
    if (!text.empty()) text.insert(0, prefix_);
  }

 private:
  std::string prefix_;
};

class ReplaceNormalizer final : public Normalizer {
 public:
  ReplaceNormalizer(TextPattern pattern, std::string content)
      : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void normalize(std::string& text) const override { text = pattern_.replace_all(text, content_); }

 private:
  TextPattern pattern_;
  std::string content_;
};

class UnicodeFormNormalizer final : public Normalizer {
 public:
  explicit UnicodeFormNormalizer(NormalForm form) : form_(form) {}
  void normalize(std::string& text) const override { text = unicode_props::normalize(text, form_); }

 private:
  NormalForm form_;
};

}  // namespace

std::unique_ptr<Normalizer> parse_normalizer(const json& node, int depth) {
  using namespace json_fields;
  if (depth > tokenizer_limits::kMaxComponentDepth) throw TokenizerError("normalizer Sequence nests too deeply");
  const std::string type = component_type(node, "normalizer");
  const std::string where = "normalizer " + type;
  if (type == "Sequence") {
    const json& list = require(node, "normalizers", where);
    if (!list.is_array() || list.size() > tokenizer_limits::kMaxSequenceItems) {
      throw TokenizerError(where + ": field \"normalizers\" must be a list of at most " +
                           std::to_string(tokenizer_limits::kMaxSequenceItems) + " normalizers");
    }
    std::vector<std::unique_ptr<Normalizer>> steps;
    for (const auto& item : list) steps.push_back(parse_normalizer(item, depth + 1));
    return std::make_unique<SequenceNormalizer>(std::move(steps));
  }
  if (type == "Prepend") {
    return std::make_unique<PrependNormalizer>(
        string_field(node, "prepend", where, tokenizer_limits::kMaxReplacementBytes));
  }
  if (type == "Replace") {
    return std::make_unique<ReplaceNormalizer>(
        TextPattern::from_json(require(node, "pattern", where), where),
        string_field(node, "content", where, tokenizer_limits::kMaxReplacementBytes));
  }
  static constexpr std::pair<std::string_view, NormalForm> kForms[] = {
      {"NFC", NormalForm::NFC}, {"NFD", NormalForm::NFD}, {"NFKC", NormalForm::NFKC}, {"NFKD", NormalForm::NFKD}};
  for (const auto& [name, form] : kForms) {
    if (type != name) continue;
    unicode_props::require_unicode_rules(where);
    return std::make_unique<UnicodeFormNormalizer>(form);
  }
  throw TokenizerError("unsupported normalizer type \"" + type + "\"");
}

}  // namespace qb
