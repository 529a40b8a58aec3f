#include "ai/tokenizer/token_stream_decoder.h"

#include "util/unicode_text.h"

namespace qb {

namespace {

bool ends_with_replacement(const std::string& text) {
  return text.size() >= kUtf8Replacement.size() &&
         text.compare(text.size() - kUtf8Replacement.size(), std::string::npos, kUtf8Replacement) == 0;
}

}  // namespace

Result<std::string> TokenStreamDecoder::step(std::uint32_t id) {
  window_.push_back(id);
  auto text = tokenizer_->decode(window_, skip_special_tokens_);
  if (!text.ok()) return text.error();
  if (text->size() <= prefix_.size() || ends_with_replacement(*text)) return std::string();
  if (text->compare(0, prefix_.size(), prefix_) != 0) {
    // The window no longer decodes to the text already handed out; start a
    // fresh window at the new id rather than repeat or lose text.
    window_.assign(1, id);
    prefix_ids_ = 0;
    prefix_.clear();
    return step_fresh();
  }
  std::string added = text->substr(prefix_.size());
  // Keep the ids that made the new text as the next window's context, so a
  // decoder that treats the first token specially sees the right one first.
  window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(prefix_ids_));
  auto prefix = tokenizer_->decode(window_, skip_special_tokens_);
  if (!prefix.ok()) return prefix.error();
  prefix_ = std::move(*prefix);
  prefix_ids_ = window_.size();
  return added;
}

Result<std::string> TokenStreamDecoder::step_fresh() {
  auto text = tokenizer_->decode(window_, skip_special_tokens_);
  if (!text.ok()) return text.error();
  if (text->empty() || ends_with_replacement(*text)) return std::string();
  prefix_ = *text;
  prefix_ids_ = window_.size();
  return std::move(*text);
}

Result<std::string> TokenStreamDecoder::finish() {
  if (prefix_ids_ == window_.size()) return std::string();
  auto text = tokenizer_->decode(window_, skip_special_tokens_);
  if (!text.ok()) return text.error();
  std::string rest = text->compare(0, prefix_.size(), prefix_) == 0 ? text->substr(prefix_.size()) : *text;
  window_.clear();
  prefix_ids_ = 0;
  prefix_.clear();
  return rest;
}

}  // namespace qb
