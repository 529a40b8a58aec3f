#include "ai/tokenizer/decoder.h"

#include "ai/tokenizer/byte_level.h"
#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/metaspace.h"
#include "ai/tokenizer/replace_pattern.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

class SequenceDecoder final : public Decoder {
 public:
  explicit SequenceDecoder(std::vector<std::unique_ptr<Decoder>> steps) : steps_(std::move(steps)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (const auto& step : steps_) step->decode_chain(tokens);
  }

 private:
  std::vector<std::unique_ptr<Decoder>> steps_;
};

class ReplaceDecoder final : public Decoder {
 public:
  ReplaceDecoder(TextPattern pattern, std::string content) : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    // Each token is bounded on its own; a long replacement applied to every
    // token of an answer could still add up to gigabytes, so the sum is too.
    std::size_t total = 0;
    for (auto& t : tokens) {
      t = pattern_.replace_all(t, content_);
      total += t.size();
      if (total > tokenizer_limits::kMaxWorkingBytes) {
        throw TokenizerError("the text would be larger than " + std::to_string(tokenizer_limits::kMaxWorkingBytes) +
                             " bytes");
      }
    }
  }

 private:
  TextPattern pattern_;
  std::string content_;
};

// "<0x41>"-style tokens become their bytes; a run of them that is not valid
// UTF-8 becomes one U+FFFD per byte, as the reference does.
class ByteFallbackDecoder final : public Decoder {
 public:
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::vector<std::string> out;
    out.reserve(tokens.size());
    std::string bytes;
    std::size_t byte_count = 0;
    auto flush = [&] {
      if (byte_count == 0) return;
      if (is_valid_utf8(bytes)) {
        out.push_back(bytes);
      } else {
        for (std::size_t i = 0; i < byte_count; ++i) out.emplace_back(kUtf8Replacement);
      }
      bytes.clear();
      byte_count = 0;
    };
    for (auto& t : tokens) {
      if (const auto byte = parse_byte_token(t)) {
        bytes.push_back(static_cast<char>(*byte));
        ++byte_count;
      } else {
        flush();
        out.push_back(std::move(t));
      }
    }
    flush();
    tokens = std::move(out);
  }

 private:
  static std::optional<unsigned> parse_byte_token(const std::string& t) {
    if (t.size() != 6 || t.compare(0, 3, "<0x") != 0 || t[5] != '>') return std::nullopt;
    unsigned value = 0;
    for (int i = 3; i < 5; ++i) {
      const char c = t[i];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }
};

class FuseDecoder final : public Decoder {
 public:
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::string joined;
    for (const auto& t : tokens) joined += t;
    tokens.assign(1, std::move(joined));
  }
};

class StripDecoder final : public Decoder {
 public:
  StripDecoder(char32_t content, std::size_t start, std::size_t stop) : content_(content), start_(start), stop_(stop) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (auto& t : tokens) {
      std::size_t begin = 0;
      for (std::size_t i = 0; i < start_ && begin < t.size(); ++i) {
        std::size_t next = begin;
        if (next_utf8_char(t, next) != content_) break;
        begin = next;
      }
      std::size_t end = t.size();
      for (std::size_t i = 0; i < stop_ && end > begin; ++i) {
        std::size_t length = 0;
        if (last_utf8_char(std::string_view(t).substr(begin, end - begin), &length) != content_) break;
        end -= length;
      }
      t = t.substr(begin, end - begin);
    }
  }

 private:
  char32_t content_;
  std::size_t start_;
  std::size_t stop_;
};

// Maps the byte-level alphabet back to bytes. A token holding any other
// character is kept as its own UTF-8 bytes.
class ByteLevelDecoder final : public Decoder {
 public:
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::string bytes;
    for (const auto& t : tokens) {
      const std::size_t mark = bytes.size();
      bool all_mapped = true;
      for (std::size_t pos = 0; pos < t.size();) {
        const auto byte = byte_level::byte_for_char(next_utf8_char(t, pos));
        if (!byte) {
          all_mapped = false;
          break;
        }
        bytes.push_back(static_cast<char>(*byte));
      }
      if (!all_mapped) {
        bytes.resize(mark);
        bytes += t;
      }
    }
    tokens.assign(1, utf8_lossy(bytes));
  }
};

class MetaspaceDecoder final : public Decoder {
 public:
  explicit MetaspaceDecoder(MetaspaceSettings settings) : s_(std::move(settings)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      std::string out;
      const std::string& t = tokens[i];
      std::size_t pos = 0;
      // Only the one marker that encoding put in front is dropped; markers
      // after it are real spaces of the text.
      if (i == 0 && s_.prepend_scheme != PrependScheme::Never &&
          t.compare(0, s_.replacement_text.size(), s_.replacement_text) == 0) {
        pos = s_.replacement_text.size();
      }
      while (pos < t.size()) {
        const std::size_t start = pos;
        if (next_utf8_char(t, pos) == s_.replacement) {
          out.push_back(' ');
        } else {
          out.append(t, start, pos - start);
        }
      }
      tokens[i] = std::move(out);
    }
  }

 private:
  MetaspaceSettings s_;
};

}  // namespace

std::unique_ptr<Decoder> parse_decoder(const json& node, int depth) {
  using namespace json_fields;
  if (depth > tokenizer_limits::kMaxComponentDepth) throw TokenizerError("decoder Sequence nests too deeply");
  const std::string type = component_type(node, "decoder");
  const std::string where = "decoder " + type;
  if (type == "Sequence") {
    const json& list = require(node, "decoders", where);
    if (!list.is_array() || list.size() > tokenizer_limits::kMaxSequenceItems) {
      throw TokenizerError(where + ": field \"decoders\" must be a list of at most " +
                           std::to_string(tokenizer_limits::kMaxSequenceItems) + " decoders");
    }
    std::vector<std::unique_ptr<Decoder>> steps;
    for (const auto& item : list) steps.push_back(parse_decoder(item, depth + 1));
    return std::make_unique<SequenceDecoder>(std::move(steps));
  }
  if (type == "Replace") {
    return std::make_unique<ReplaceDecoder>(
        TextPattern::from_json(require(node, "pattern", where), where),
        string_field(node, "content", where, tokenizer_limits::kMaxReplacementBytes));
  }
  if (type == "ByteFallback") return std::make_unique<ByteFallbackDecoder>();
  if (type == "Fuse") return std::make_unique<FuseDecoder>();
  if (type == "Strip") {
    return std::make_unique<StripDecoder>(char_field(node, "content", where),
                                          count_field(node, "start", 0, tokenizer_limits::kMaxTokenBytes, where),
                                          count_field(node, "stop", 0, tokenizer_limits::kMaxTokenBytes, where));
  }
  if (type == "ByteLevel") return std::make_unique<ByteLevelDecoder>();
  if (type == "Metaspace") return std::make_unique<MetaspaceDecoder>(parse_metaspace_settings(node, where));
  throw TokenizerError("unsupported decoder type \"" + type + "\"");
}

}  // namespace qb
