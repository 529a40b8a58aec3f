#include "ai/tokenizer/tokenizer.h"

#include <cstring>

#include "ai/tokenizer/added_tokens.h"
#include "ai/tokenizer/bpe_model.h"
#include "ai/tokenizer/decoder.h"
#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/length_settings.h"
#include "ai/tokenizer/limits.h"
#include "ai/tokenizer/normalizer.h"
#include "ai/tokenizer/post_processor.h"
#include "ai/tokenizer/pre_tokenizer.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "platform/regular_file.h"
#include "util/json_text.h"
#include "util/unicode_text.h"

namespace qb {

struct Tokenizer::Parts {
  std::unique_ptr<BpeModel> model;
  std::unique_ptr<Normalizer> normalizer;
  std::unique_ptr<PreTokenizer> pre_tokenizer;
  std::unique_ptr<PostProcessor> post_processor;
  std::unique_ptr<Decoder> decoder;
  AddedVocabulary added;
  std::optional<TruncationSettings> truncation;
  std::optional<PaddingSettings> padding;
};

namespace {

// Components of one kind, nested Sequences included. Every encode walks
// each of them over the whole text, so a file that chains thousands would
// make every answer crawl even though each Sequence alone is short.
std::size_t chained_components(const json& node, const char* list_key) {
  std::size_t count = 1;
  const json* list = json_fields::find(node, list_key);
  if (list && list->is_array()) {
    for (const auto& item : *list) count += chained_components(item, list_key);
  }
  return count;
}

void check_chain_length(const json& node, const char* kind, const char* list_key) {
  if (chained_components(node, list_key) > tokenizer_limits::kMaxChainedComponents) {
    throw TokenizerError(std::string(kind) + " chains more than " +
                         std::to_string(tokenizer_limits::kMaxChainedComponents) + " components");
  }
}

json parse_bounded_json(std::string_view text) {
  // Depth is bounded before parsing, so no later walk over the document can
  // recurse too far. It is measured on the text: the parser's callback could
  // do it too, but with a callback the parser looks through a whole array
  // each time an object inside it ends, and a list of a million small
  // objects would then take days.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > tokenizer_limits::kMaxJsonDepth) {
        throw TokenizerError("tokenizer.json nests deeper than " + std::to_string(tokenizer_limits::kMaxJsonDepth) +
                             " levels");
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    throw TokenizerError(std::string("tokenizer.json is not valid JSON: ") + e.what());
  }
}

}  // namespace

Tokenizer::Tokenizer(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;
Tokenizer::~Tokenizer() = default;

Result<Tokenizer> load_tokenizer_text(std::string_view text) {
  using namespace json_fields;
  try {
    if (text.size() > tokenizer_limits::kMaxFileBytes) {
      throw TokenizerError("tokenizer.json is larger than " + std::to_string(tokenizer_limits::kMaxFileBytes) +
                           " bytes");
    }
    const json root = parse_bounded_json(text);
    if (!root.is_object()) throw TokenizerError("tokenizer.json must hold a JSON object");
    auto parts = std::make_unique<Tokenizer::Parts>();
    parts->model = BpeModel::from_json(require(root, "model", "tokenizer.json"));
    if (const json* node = find(root, "normalizer")) {
      check_chain_length(*node, "normalizer", "normalizers");
      parts->normalizer = parse_normalizer(*node);
    }
    if (const json* node = find(root, "pre_tokenizer")) {
      check_chain_length(*node, "pre_tokenizer", "pretokenizers");
      parts->pre_tokenizer = parse_pre_tokenizer(*node);
    }
    if (const json* node = find(root, "post_processor")) {
      check_chain_length(*node, "post_processor", "processors");
      parts->post_processor = parse_post_processor(*node);
    }
    if (const json* node = find(root, "decoder")) {
      check_chain_length(*node, "decoder", "decoders");
      parts->decoder = parse_decoder(*node);
    }
    if (const json* node = find(root, "added_tokens")) {
      parts->added = AddedVocabulary(parse_added_tokens(*node), parts->normalizer.get());
    }
    parts->truncation = parse_truncation(find(root, "truncation"));
    parts->padding = parse_padding(find(root, "padding"));
    return Tokenizer(std::move(parts));
  } catch (const TokenizerError& e) {
    return make_error(std::string("invalid tokenizer.json: ") + e.what());
  } catch (const json::exception& e) {
    return make_error(std::string("invalid tokenizer.json: ") + e.what());
  } catch (const std::bad_alloc&) {
    return make_error("invalid tokenizer.json: out of memory while loading");
  }
}

Result<Tokenizer> load_tokenizer_file(const std::filesystem::path& path) {
  auto text = read_regular_file(path, tokenizer_limits::kMaxFileBytes);
  if (!text) return text.error();
  return load_tokenizer_text(*text);
}

Result<std::vector<std::uint32_t>> Tokenizer::encode(std::string_view text, bool add_special_tokens) const {
  if (text.size() > tokenizer_limits::kMaxInputBytes) {
    return make_error("text to encode is larger than " + std::to_string(tokenizer_limits::kMaxInputBytes) + " bytes");
  }
  try {
    const Parts& p = *parts_;
    std::vector<TextPiece> pieces;
    pieces.push_back({is_valid_utf8(text) ? std::string(text) : utf8_lossy(text), true, std::nullopt});

    p.added.split_raw(pieces);
    if (p.normalizer) {
      // Checked as it grows: a prefix or replacement added to each of many
      // small pieces would otherwise build gigabytes before a check at the end.
      std::size_t total = 0;
      for (auto& piece : pieces) {
        if (!piece.added_token_id) p.normalizer->normalize(piece.text);
        total += piece.text.size();
        if (total > tokenizer_limits::kMaxWorkingBytes) check_working_size(pieces);
      }
      std::erase_if(pieces, [](const TextPiece& piece) { return piece.text.empty(); });
    }
    p.added.split_normalized(pieces);

    // Each word goes to the model as soon as the pre-tokenizer has made it,
    // so the words of a long text are never all held at once.
    std::vector<std::uint32_t> ids;
    ids.reserve(text.size() / 3 + 8);
    std::optional<PreTokenizer::Pass> pass;
    if (p.pre_tokenizer) pass.emplace(*p.pre_tokenizer);
    for (const auto& piece : pieces) {
      if (piece.added_token_id) {
        ids.push_back(*piece.added_token_id);
      } else if (pass) {
        pass->words(piece.text, piece.at_start, [&](std::string_view word, bool) { p.model->tokenize(word, ids); });
      } else {
        p.model->tokenize(piece.text, ids);
      }
    }

    const bool post_process = add_special_tokens && p.post_processor;
    if (p.truncation) truncate_ids(ids, *p.truncation, post_process ? p.post_processor->added_count() : 0);
    if (post_process) p.post_processor->process(ids);
    if (p.padding) pad_ids(ids, *p.padding);
    return ids;
  } catch (const TokenizerError& e) {
    return make_error(std::string("encoding failed: ") + e.what());
  } catch (const std::bad_alloc&) {
    return make_error("encoding failed: out of memory");
  }
}

std::optional<std::uint32_t> Tokenizer::token_to_id(std::string_view token) const {
  if (auto id = parts_->added.token_to_id(token)) return id;
  return parts_->model->token_to_id(token);
}

std::optional<std::string> Tokenizer::id_to_token(std::uint32_t id) const {
  if (const AddedToken* added = parts_->added.token_for_id(id)) return added->content;
  if (const std::string* token = parts_->model->id_to_token(id)) return *token;
  return std::nullopt;
}

bool Tokenizer::is_special_token(std::uint32_t id) const {
  const AddedToken* added = parts_->added.token_for_id(id);
  return added && added->special;
}

Result<std::string> Tokenizer::decode(std::span<const std::uint32_t> ids, bool skip_special_tokens) const {
  if (ids.size() > tokenizer_limits::kMaxDecodeIds) {
    return make_error("cannot decode more than " + std::to_string(tokenizer_limits::kMaxDecodeIds) + " ids at once");
  }
  try {
    const Parts& p = *parts_;
    std::vector<std::string> tokens;
    tokens.reserve(ids.size());
    std::size_t total = 0;
    for (const std::uint32_t id : ids) {
      const std::string* text = nullptr;
      if (const AddedToken* added = p.added.token_for_id(id)) {
        if (skip_special_tokens && added->special) continue;
        text = &added->content;
      } else {
        text = p.model->id_to_token(id);
      }
      if (!text) continue;
      total += text->size();
      if (total > tokenizer_limits::kMaxWorkingBytes) {
        throw TokenizerError("the text would be larger than " + std::to_string(tokenizer_limits::kMaxWorkingBytes) +
                             " bytes");
      }
      tokens.push_back(*text);
    }
    std::string out;
    if (p.decoder) {
      p.decoder->decode_chain(tokens);
      for (const auto& t : tokens) out += t;
    } else {
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i) out += ' ';
        out += tokens[i];
      }
    }
    if (!is_valid_utf8(out)) out = utf8_lossy(out);
    return out;
  } catch (const TokenizerError& e) {
    return make_error(std::string("decoding failed: ") + e.what());
  } catch (const std::bad_alloc&) {
    return make_error("decoding failed: out of memory");
  }
}

}  // namespace qb
