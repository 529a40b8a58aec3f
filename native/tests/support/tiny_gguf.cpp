#include "support/tiny_gguf.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

namespace qb::test {

namespace {

// GGUF value type tags.
enum : uint32_t {
  kU8 = 0, kI8 = 1, kU16 = 2, kI16 = 3, kU32 = 4, kI32 = 5, kF32 = 6,
  kBool = 7, kString = 8, kArray = 9, kU64 = 10, kI64 = 11, kF64 = 12,
};
// ggml tensor type ids.
constexpr uint32_t kGgmlF32 = 0;
constexpr uint32_t kGgmlQ8_0 = 8;
constexpr uint64_t kAlignment = 32;

// Token kinds as llama.cpp's SentencePiece vocabulary reads them.
constexpr int32_t kTokenNormal = 1, kTokenUnknown = 2, kTokenControl = 3, kTokenByte = 6;

struct SplitMix64 {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-scale, scale].
  float uniform(float scale) {
    const double unit = static_cast<double>(next() >> 11) * 0x1.0p-53;
    return static_cast<float>((unit * 2.0 - 1.0) * scale);
  }
};

// Round-to-nearest conversion for the normal range, which is all the
// scales of the generated blocks need.
uint16_t to_half(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  uint32_t mantissa = bits & 0x7FFFFFu;
  if (exponent <= 0) return static_cast<uint16_t>(sign);
  if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
  uint32_t half = sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
  if (mantissa & 0x1000u) ++half;
  return static_cast<uint16_t>(half);
}

std::string byte_token(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "<0x%02X>", byte);
  return text;
}

// Splits UTF-8 text into code points.
std::vector<std::string> code_points(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

class VocabBuilder {
 public:
  VocabBuilder() {
    for (const char* special : {"<unk>", "<s>", "</s>"}) {
      add(special);
      vocab_.specials.push_back(special);
    }
    for (int b = 0; b < 256; ++b) add(byte_token(b));
    add(kWordStart);
  }

  void add_char(const std::string& c) { add(c); }

  // Adds the piece and, through merges of "prefix + last character", every
  // prefix of it. Characters must already be tokens.
  void add_piece(const std::string& piece) {
    const auto chars = code_points(piece);
    std::string prefix = chars.front();
    if (!known_.count(prefix)) add(prefix);
    for (size_t i = 1; i < chars.size(); ++i) {
      if (!known_.count(chars[i])) add(chars[i]);
      const std::string next = prefix + chars[i];
      if (!known_.count(next)) {
        add(next);
        vocab_.merges.emplace_back(prefix, chars[i]);
      }
      prefix = next;
    }
  }

  size_t size() const { return vocab_.tokens.size(); }
  bool has(const std::string& token) const { return known_.count(token) > 0; }
  TinyVocab take() { return std::move(vocab_); }

 private:
  void add(const std::string& token) {
    if (known_.insert(token).second) vocab_.tokens.push_back(token);
  }
  TinyVocab vocab_;
  std::set<std::string> known_;
};

class GgufWriter {
 public:
  explicit GgufWriter(const std::filesystem::path& path) : out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) throw std::runtime_error("cannot write " + path.string());
  }
  void raw(const void* data, size_t size) { out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)); }
  template <class T>
  void pod(T value) { raw(&value, sizeof value); }
  void str(const std::string& text) {
    pod<uint64_t>(text.size());
    raw(text.data(), text.size());
  }
  void pad_to(uint64_t alignment) {
    const uint64_t at = static_cast<uint64_t>(out_.tellp());
    static const char zeros[64] = {};
    raw(zeros, (alignment - at % alignment) % alignment);
  }
  void finish() {
    out_.flush();
    if (!out_) throw std::runtime_error("writing the GGUF file failed");
  }
  uint64_t position() { return static_cast<uint64_t>(out_.tellp()); }

 private:
  std::ofstream out_;
};

struct TensorPlan {
  std::string name;
  std::vector<uint64_t> ne;
  uint32_t type;
  uint64_t bytes() const {
    uint64_t n = 1;
    for (auto d : ne) n *= d;
    return type == kGgmlF32 ? n * 4 : n / 32 * 34;
  }
};

// The weight values of one tensor, produced row by row.
using RowFill = std::function<void(uint64_t row, std::vector<float>& values)>;

void write_tensor_data(GgufWriter& out, const TensorPlan& tensor, const RowFill& fill) {
  const uint64_t row_len = tensor.ne[0];
  uint64_t rows = 1;
  for (size_t i = 1; i < tensor.ne.size(); ++i) rows *= tensor.ne[i];
  std::vector<float> values(row_len);
  std::vector<char> block(34);
  for (uint64_t r = 0; r < rows; ++r) {
    fill(r, values);
    if (tensor.type == kGgmlF32) {
      out.raw(values.data(), values.size() * 4);
      continue;
    }
    for (uint64_t b = 0; b < row_len; b += 32) {
      float amax = 0;
      for (int j = 0; j < 32; ++j) amax = std::max(amax, std::fabs(values[b + j]));
      const float d = amax / 127.0f;
      const uint16_t half = to_half(d);
      std::memcpy(block.data(), &half, 2);
      for (int j = 0; j < 32; ++j) {
        const float q = d == 0 ? 0.0f : std::round(values[b + j] / d);
        block[2 + j] = static_cast<char>(static_cast<int8_t>(std::clamp(q, -127.0f, 127.0f)));
      }
      out.raw(block.data(), block.size());
    }
  }
  out.pad_to(kAlignment);
}

}  // namespace

std::optional<uint32_t> TinyVocab::id(const std::string& token) const {
  auto it = std::find(tokens.begin(), tokens.end(), token);
  if (it == tokens.end()) return std::nullopt;
  return static_cast<uint32_t>(it - tokens.begin());
}

TinyVocab make_tiny_vocab(const std::vector<std::string>& words) {
  VocabBuilder builder;
  for (char c = 'a'; c <= 'z'; ++c) builder.add_char(std::string(1, c));
  for (char c = 'A'; c <= 'Z'; ++c) builder.add_char(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) builder.add_char(std::string(1, c));
  for (const char* mark : {":", ".", ",", "?", "!", "'", "-", "(", ")", "/"}) builder.add_char(mark);
  for (const auto& word : words) {
    builder.add_piece(kWordStart + word);
    builder.add_piece(word);
  }
  return builder.take();
}

TinyVocab default_tiny_vocab() {
  return make_tiny_vocab({"Hello", "world", "You", "are", "Kesta", "AI", "a", "helpful", "Windows", "optimization",
                          "assistant", "User", "Assistant", "the", "and", "to", "your", "PC", "settings", "Be",
                          "Never", "Always", "Use", "Guidelines", "security", "hardware", "system"});
}

TinyVocab large_vocab(uint32_t size) {
  VocabBuilder builder;
  std::vector<std::string> letters;
  for (char c = 'a'; c <= 'z'; ++c) letters.emplace_back(1, c);
  for (const auto& l : letters) builder.add_char(l);
  for (char c = 'A'; c <= 'Z'; ++c) builder.add_char(std::string(1, c));
  for (const char* mark : {":", ".", ",", "?", "!", "'", "-"}) builder.add_char(mark);
  // Breadth first over "▁"-words and inner pieces, so every prefix exists
  // before the pieces built on it.
  std::vector<std::string> frontier = {kWordStart};
  for (const auto& l : letters) frontier.push_back(l);
  while (builder.size() < size) {
    std::vector<std::string> next;
    for (const auto& prefix : frontier) {
      for (const auto& l : letters) {
        if (builder.size() >= size) break;
        builder.add_piece(prefix + l);
        next.push_back(prefix + l);
      }
    }
    frontier = std::move(next);
  }
  return builder.take();
}

TinyVocab without_end_token(TinyVocab vocab) {
  auto drop = [&](const std::string& token) {
    vocab.tokens.erase(std::remove(vocab.tokens.begin(), vocab.tokens.end(), token), vocab.tokens.end());
    vocab.specials.erase(std::remove(vocab.specials.begin(), vocab.specials.end(), token), vocab.specials.end());
  };
  drop("</s>");
  return vocab;
}

void write_tiny_gguf(const std::filesystem::path& path, const TinyVocab& vocab, const TinyModelShape& shape) {
  const uint32_t n_vocab = static_cast<uint32_t>(vocab.tokens.size());
  const uint32_t head_dim = shape.n_embd / shape.n_head;
  const uint32_t n_embd_kv = head_dim * shape.n_head_kv;
  const uint32_t matrix_type = shape.weight_type == WeightType::F32 ? kGgmlF32 : kGgmlQ8_0;

  std::vector<TensorPlan> tensors = {
      {"token_embd.weight", {shape.n_embd, n_vocab}, matrix_type},
      {"output_norm.weight", {shape.n_embd}, kGgmlF32},
      {"output.weight", {shape.n_embd, n_vocab}, matrix_type},
  };
  for (uint32_t l = 0; l < shape.n_layer; ++l) {
    const std::string p = "blk." + std::to_string(l) + ".";
    tensors.push_back({p + "attn_norm.weight", {shape.n_embd}, kGgmlF32});
    tensors.push_back({p + "attn_q.weight", {shape.n_embd, shape.n_embd}, matrix_type});
    tensors.push_back({p + "attn_k.weight", {shape.n_embd, n_embd_kv}, matrix_type});
    tensors.push_back({p + "attn_v.weight", {shape.n_embd, n_embd_kv}, matrix_type});
    tensors.push_back({p + "attn_output.weight", {shape.n_embd, shape.n_embd}, matrix_type});
    tensors.push_back({p + "ffn_norm.weight", {shape.n_embd}, kGgmlF32});
    tensors.push_back({p + "ffn_gate.weight", {shape.n_embd, shape.n_ff}, matrix_type});
    tensors.push_back({p + "ffn_down.weight", {shape.n_ff, shape.n_embd}, matrix_type});
    tensors.push_back({p + "ffn_up.weight", {shape.n_embd, shape.n_ff}, matrix_type});
  }

  GgufWriter out(path);
  out.raw("GGUF", 4);
  out.pod<uint32_t>(3);
  out.pod<uint64_t>(tensors.size());

  uint64_t kv_count = 0;
  std::vector<std::function<void()>> kvs;
  auto kv_u32 = [&](const std::string& key, uint32_t v) { kvs.push_back([&, key, v] { out.str(key); out.pod(kU32); out.pod(v); }); };
  auto kv_f32 = [&](const std::string& key, float v) { kvs.push_back([&, key, v] { out.str(key); out.pod(kF32); out.pod(v); }); };
  auto kv_str = [&](const std::string& key, const std::string& v) { kvs.push_back([&, key, v] { out.str(key); out.pod(kString); out.str(v); }); };
  auto kv_bool = [&](const std::string& key, bool v) { kvs.push_back([&, key, v] { out.str(key); out.pod(kBool); out.pod<uint8_t>(v); }); };

  kv_str("general.architecture", "llama");
  kv_str("general.name", "tiny random llama");
  kv_u32("general.alignment", static_cast<uint32_t>(kAlignment));
  kv_u32("llama.context_length", shape.n_ctx);
  kv_u32("llama.embedding_length", shape.n_embd);
  kv_u32("llama.block_count", shape.n_layer);
  kv_u32("llama.feed_forward_length", shape.n_ff);
  kv_u32("llama.attention.head_count", shape.n_head);
  kv_u32("llama.attention.head_count_kv", shape.n_head_kv);
  kv_u32("llama.rope.dimension_count", head_dim);
  kv_u32("llama.vocab_size", n_vocab);
  kv_f32("llama.attention.layer_norm_rms_epsilon", 1e-5f);
  kv_f32("llama.rope.freq_base", 10000.0f);
  kv_str("tokenizer.ggml.model", "llama");
  kvs.push_back([&] {
    out.str("tokenizer.ggml.tokens");
    out.pod(kArray);
    out.pod(kString);
    out.pod<uint64_t>(n_vocab);
    for (const auto& t : vocab.tokens) out.str(t);
  });
  kvs.push_back([&] {
    out.str("tokenizer.ggml.scores");
    out.pod(kArray);
    out.pod(kF32);
    out.pod<uint64_t>(n_vocab);
    for (uint32_t i = 0; i < n_vocab; ++i) out.pod(-static_cast<float>(i));
  });
  kvs.push_back([&] {
    out.str("tokenizer.ggml.token_type");
    out.pod(kArray);
    out.pod(kI32);
    out.pod<uint64_t>(n_vocab);
    for (const auto& t : vocab.tokens) {
      int32_t kind = kTokenNormal;
      if (t == "<unk>") kind = kTokenUnknown;
      else if (std::find(vocab.specials.begin(), vocab.specials.end(), t) != vocab.specials.end()) kind = kTokenControl;
      else if (t.size() == 6 && t.rfind("<0x", 0) == 0) kind = kTokenByte;
      out.pod(kind);
    }
  });
  if (auto id = vocab.id("<unk>")) kv_u32("tokenizer.ggml.unknown_token_id", *id);
  if (auto id = vocab.id("<s>")) kv_u32("tokenizer.ggml.bos_token_id", *id);
  if (auto id = vocab.id("</s>")) kv_u32("tokenizer.ggml.eos_token_id", *id);
  kv_bool("tokenizer.ggml.add_bos_token", true);
  for (const auto& [key, value] : shape.extra_strings) kv_str(key, value);
  kv_count = kvs.size();

  out.pod<uint64_t>(kv_count);
  for (auto& write_kv : kvs) write_kv();

  uint64_t offset = 0;
  for (const auto& t : tensors) {
    out.str(t.name);
    out.pod<uint32_t>(static_cast<uint32_t>(t.ne.size()));
    for (auto d : t.ne) out.pod<uint64_t>(d);
    out.pod<uint32_t>(t.type);
    out.pod<uint64_t>(offset);
    offset += (t.bytes() + kAlignment - 1) / kAlignment * kAlignment;
  }
  out.pad_to(kAlignment);
  if (shape.hollow) {
    const uint64_t end = out.position() + offset;
    out.finish();
    std::filesystem::resize_file(path, end);  // the data reads as zeros
    return;
  }

  SplitMix64 rng{shape.seed};
  const bool scripted = !shape.script.empty();
  // Embeddings of every token, kept for the scripted output rows.
  std::vector<std::vector<float>> embeddings(n_vocab, std::vector<float>(shape.n_embd));
  if (scripted) {
    for (auto& row : embeddings)
      for (auto& v : row) v = rng.uniform(1.0f);
  }
  // Output rows of the scripted transitions: after `from` comes `to`.
  std::map<uint32_t, uint32_t> next_after;
  for (size_t i = 0; i + 1 < shape.script.size(); ++i) {
    auto from = vocab.id(shape.script[i]);
    auto to = vocab.id(shape.script[i + 1]);
    if (!from || !to) throw std::runtime_error("script token not in vocabulary");
    next_after[*to] = *from;
  }

  auto random_rows = [&](float scale) { return [&, scale](uint64_t, std::vector<float>& v) { for (auto& x : v) x = rng.uniform(scale); }; };
  auto constant_rows = [](float value) { return [value](uint64_t, std::vector<float>& v) { std::fill(v.begin(), v.end(), value); }; };

  for (const auto& t : tensors) {
    RowFill fill = random_rows(0.1f);
    if (t.name == "token_embd.weight") {
      fill = scripted ? RowFill([&](uint64_t r, std::vector<float>& v) { v = embeddings[r]; }) : random_rows(1.0f);
    } else if (t.name.find("norm") != std::string::npos) {
      fill = constant_rows(1.0f);
    } else if (t.name == "output.weight" && scripted) {
      fill = [&](uint64_t r, std::vector<float>& v) {
        auto it = next_after.find(static_cast<uint32_t>(r));
        if (it == next_after.end()) {
          for (auto& x : v) x = rng.uniform(0.1f);
          return;
        }
        // Aligned with the normalised embedding of the token before it, so
        // its logit is far above every other one.
        const auto& e = embeddings[it->second];
        double sum = 0;
        for (float x : e) sum += double(x) * x;
        const float rms = static_cast<float>(std::sqrt(sum / e.size()));
        const float strength = 40.0f / static_cast<float>(e.size());
        for (size_t i = 0; i < v.size(); ++i) v[i] = strength * e[i] / rms;
      };
    } else if (scripted && (t.name.find("attn_output") != std::string::npos || t.name.find("ffn_down") != std::string::npos)) {
      // No layer writes into the residual stream: the next token depends
      // only on the current one.
      fill = constant_rows(0.0f);
    }
    write_tensor_data(out, t, fill);
  }
  out.finish();
}

void write_tiny_tokenizer_json(const std::filesystem::path& path, const TinyVocab& vocab) {
  using nlohmann::ordered_json;
  ordered_json added = ordered_json::array();
  for (const auto& special : vocab.specials) {
    added.push_back({{"id", *vocab.id(special)}, {"content", special}, {"single_word", false}, {"lstrip", false},
                     {"rstrip", false}, {"normalized", false}, {"special", true}});
  }
  ordered_json model_vocab = ordered_json::object();
  for (size_t i = 0; i < vocab.tokens.size(); ++i) model_vocab[vocab.tokens[i]] = i;
  ordered_json merges = ordered_json::array();
  for (const auto& [a, b] : vocab.merges) merges.push_back(a + " " + b);

  ordered_json post_processor = nullptr;
  if (auto bos = vocab.id("<s>")) {
    post_processor = {
        {"type", "TemplateProcessing"},
        {"single", {{{"SpecialToken", {{"id", "<s>"}, {"type_id", 0}}}}, {{"Sequence", {{"id", "A"}, {"type_id", 0}}}}}},
        {"pair",
         {{{"SpecialToken", {{"id", "<s>"}, {"type_id", 0}}}},
          {{"Sequence", {{"id", "A"}, {"type_id", 0}}}},
          {{"SpecialToken", {{"id", "<s>"}, {"type_id", 1}}}},
          {{"Sequence", {{"id", "B"}, {"type_id", 1}}}}}},
        {"special_tokens", {{"<s>", {{"id", "<s>"}, {"ids", {*bos}}, {"tokens", {"<s>"}}}}}},
    };
  }

  ordered_json doc = {
      {"version", "1.0"},
      {"truncation", nullptr},
      {"padding", nullptr},
      {"added_tokens", added},
      {"normalizer",
       {{"type", "Sequence"},
        {"normalizers",
         {{{"type", "Prepend"}, {"prepend", kWordStart}},
          {{"type", "Replace"}, {"pattern", {{"String", " "}}}, {"content", kWordStart}}}}}},
      {"pre_tokenizer", nullptr},
      {"post_processor", post_processor},
      {"decoder",
       {{"type", "Sequence"},
        {"decoders",
         {{{"type", "Replace"}, {"pattern", {{"String", kWordStart}}}, {"content", " "}},
          {{"type", "ByteFallback"}},
          {{"type", "Fuse"}},
          {{"type", "Strip"}, {"content", " "}, {"start", 1}, {"stop", 0}}}}}},
      {"model",
       {{"type", "BPE"},
        {"dropout", nullptr},
        {"unk_token", "<unk>"},
        {"continuing_subword_prefix", nullptr},
        {"end_of_word_suffix", nullptr},
        {"fuse_unk", true},
        {"byte_fallback", true},
        {"ignore_merges", false},
        {"vocab", model_vocab},
        {"merges", merges}}},
  };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << doc.dump(2);
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path write_tiny_model(const std::filesystem::path& folder, const TinyVocab& vocab,
                                       const TinyModelShape& shape, const std::string& model_name) {
  std::filesystem::create_directories(folder);
  const auto model = folder / model_name;
  write_tiny_gguf(model, vocab, shape);
  write_tiny_tokenizer_json(folder / "tokenizer.json", vocab);
  return model;
}

}  // namespace qb::test
