/*
 * Tests ModelWeights end to end: a GGUF file is opened with ModelFile, its table read with
 * read_gguf_table, and build_model_weights turns both into an object whose run takes a window of
 * token ids and the position of its first token and returns one score per vocabulary entry. Runs
 * must continue the attention cache exactly where the last one ended, or start over at position 0,
 * and rest puts the worker threads to sleep between runs. Tiny models come from the test support
 * writer, while ZeroLlama writes a full zero-weight model byte by byte so that cases can damage
 * what a real writer keeps consistent and show it refused before the inference library loads it.
 */
#include "ai/inference/model_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ai/inference/model_file.h"
#include "support/gguf_bytes.h"
#include "support/scratch_dir.h"
#include "support/tiny_gguf.h"

namespace qb {
namespace {

using test::kWordStart;

// Each step's error is passed back unchanged, so the refusal tests compare the exact text of
// whichever step failed.
Result<std::unique_ptr<ModelWeights>> load_weights(const std::filesystem::path& path, const WeightOptions& options = {}) {
  auto file = ModelFile::open(path);
  if (!file) return file.error();
  auto table = read_gguf_table(file->get(), file->size());
  if (!table) return table.error();
  return build_model_weights(file->get(), *table, options);
}

std::unique_ptr<ModelWeights> tiny_weights(const test::ScratchDir& dir, const test::TinyModelShape& shape = {},
                                           const WeightOptions& options = {}) {
  const auto path = test::write_tiny_model(dir.path(), test::default_tiny_vocab(), shape);
  auto weights = load_weights(path, options);
  // A failed load is recorded but still returns nullptr, so each caller stops with ASSERT_TRUE on
  // the pointer.
  if (!weights) ADD_FAILURE() << weights.error_text();
  return weights ? std::move(*weights) : nullptr;
}

uint32_t best_id(std::span<const float> scores) {
  // Index of the highest score, the first one on a tie; an empty span gives 0, since max_element
  // then returns end.
  return static_cast<uint32_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
}

TEST(ModelWeights, BuildsATinyModelWithItsShape) {
  test::ScratchDir dir;
  auto weights = tiny_weights(dir);
  ASSERT_TRUE(weights);
  EXPECT_EQ(weights->vocab_size(), test::default_tiny_vocab().tokens.size());
  EXPECT_EQ(weights->max_positions(), 2048u);
  EXPECT_GE(weights->threads(), 1);
}

TEST(ModelWeights, CapsTheCacheBelowTheTrainedLength) {
  test::ScratchDir dir;
  test::TinyModelShape shape;
  shape.n_ctx = 8192;
  // Two threads and a cap of 512 positions; the cap wins over the trained 8192.
  auto weights = tiny_weights(dir, shape, WeightOptions{2, 512});
  ASSERT_TRUE(weights);
  EXPECT_EQ(weights->max_positions(), 512u);
  EXPECT_EQ(weights->threads(), 2);
}

TEST(ModelWeights, ScriptedModelWalksItsChainThroughTheCache) {
  test::ScratchDir dir;
  const auto vocab = test::default_tiny_vocab();
  test::TinyModelShape shape;
  // The script makes the tiny model predict each listed token after the one before it, so after
  // ":" comes the word-start "Hello", then the word-start "world".
  shape.script = {":", kWordStart + "Hello", kWordStart + "world", "</s>"};
  auto weights = tiny_weights(dir, shape);
  ASSERT_TRUE(weights);

  std::vector<uint32_t> prompt = {*vocab.id("<s>"), *vocab.id("Hello"), *vocab.id(":")};
  auto first = weights->run(prompt, 0);
  ASSERT_TRUE(first.ok()) << first.error_text();
  const uint32_t hello = best_id(*first);
  EXPECT_EQ(vocab.tokens[hello], kWordStart + "Hello");
  // The prompt filled positions 0 to 2, so the single next token goes at position 3.
  auto second = weights->run(std::span<const uint32_t>(&hello, 1), 3);
  ASSERT_TRUE(second.ok()) << second.error_text();
  EXPECT_EQ(vocab.tokens[best_id(*second)], kWordStart + "world");
}

TEST(ModelWeights, FeedingOneTokenAfterTheCacheMatchesRunningTheWholeWindow) {
  test::ScratchDir dir;
  // Several worker threads, put to rest between runs: the pool must wake
  // for the next run with the cache as it was.
  auto weights = tiny_weights(dir, {}, WeightOptions{3, 2048});
  ASSERT_TRUE(weights);
  // Arbitrary ids, all within the tiny vocabulary of 573.
  const std::vector<uint32_t> ids = {1, 300, 301, 302, 40};

  auto whole = weights->run(ids, 0);
  ASSERT_TRUE(whole.ok()) << whole.error_text();
  const std::vector<float> expected(whole->begin(), whole->end());

  // The first four tokens fill the cache at positions 0 to 3, and the fifth then runs alone at
  // position 4.
  ASSERT_TRUE(weights->run(std::span<const uint32_t>(ids).first(4), 0).ok());
  weights->rest();
  auto last = weights->run(std::span<const uint32_t>(ids).subspan(4), 4);
  ASSERT_TRUE(last.ok()) << last.error_text();
  ASSERT_EQ(last->size(), expected.size());
  // The tolerance is looser than for the fresh rerun below, which repeats the identical
  // whole-window computation.
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR((*last)[i], expected[i], 1e-2) << "score " << i;

  // Position 0 starts afresh: the same window gives the same scores again.
  weights->rest();
  auto again = weights->run(ids, 0);
  ASSERT_TRUE(again.ok());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR((*again)[i], expected[i], 1e-4) << "score " << i;
}

// One run that must fail after a three-token run has filled positions 0 to 2.
struct RunRefusal {
  const char* name;
  std::vector<uint32_t> window;
  uint32_t position;
  const char* error;
};

class ModelWeightsRefusesRun : public ::testing::TestWithParam<RunRefusal> {};

TEST_P(ModelWeightsRefusesRun, WithAText) {
  test::ScratchDir dir;
  test::TinyModelShape shape;
  // A 16-position model keeps the length cases short.
  shape.n_ctx = 16;
  auto weights = tiny_weights(dir, shape);
  ASSERT_TRUE(weights);
  // The cache now ends at 3, so 3 is the only continuing position; 4 leaves a gap and 2 overlaps.
  ASSERT_TRUE(weights->run(std::vector<uint32_t>{1, 2, 3}, 0).ok());
  auto run = weights->run(GetParam().window, GetParam().position);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error_text(), GetParam().error);
}

// GrowsPastTheModel: 14 tokens at position 3 reach 3 + 14 = 17 positions, the same count and text
// as 17 tokens from 0.
const RunRefusal kRunRefusals[] = {
    {"EmptyWindow", {}, 0, "the model was given no tokens to run"},
    {"GapAfterTheCache", {5}, 4, "position 4 does not follow the attention cache"},
    {"OverlapWithTheCache", {5}, 2, "position 2 does not follow the attention cache"},
    {"PromptLongerThanTheModel", std::vector<uint32_t>(17, 5), 0,
     "the sequence of 17 tokens is longer than the model supports (16)"},
    {"GrowsPastTheModel", std::vector<uint32_t>(14, 5), 3,
     "the sequence of 17 tokens is longer than the model supports (16)"},
    {"IdOutsideTheVocabulary", {1, 100000}, 0, "token id 100000 is outside the model's vocabulary of 573"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelWeightsRefusesRun, ::testing::ValuesIn(kRunRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelWeights, AfterAFailedRunOnlyAFreshStartIsAccepted) {
  test::ScratchDir dir;
  auto weights = tiny_weights(dir);
  ASSERT_TRUE(weights);
  ASSERT_TRUE(weights->run(std::vector<uint32_t>{1, 2, 3}, 0).ok());
  // A refused run leaves the cache with no accepted continuation point.
  ASSERT_FALSE(weights->run(std::vector<uint32_t>{100000}, 3).ok());
  // Position 3 continued the cache before the failure, but is now refused too.
  EXPECT_FALSE(weights->run(std::vector<uint32_t>{4}, 3).ok());
  EXPECT_TRUE(weights->run(std::vector<uint32_t>{1, 2, 3}, 0).ok());
}

TEST(ModelWeights, ALibraryFailureCarriesTheLibrarysReason) {
  // Passes our table checks but lacks every layer tensor.
  test::GgufBytes b;
  // The header counts must match what follows: one tensor and seven metadata entries, the
  // architecture, five integers and the epsilon.
  b.header(3, 1, 7)
      .kv_str("general.architecture", "llama")
      .kv_u32("llama.context_length", 64)
      .kv_u32("llama.embedding_length", 32)
      .kv_u32("llama.block_count", 1)
      .kv_u32("llama.feed_forward_length", 64)
      .kv_u32("llama.attention.head_count", 2);
  // The epsilon is written by hand as its key, the f32 type tag and four raw value bytes.
  b.str("llama.attention.layer_norm_rms_epsilon").u32(test::kTagF32).raw(std::string("\x17\xb7\xd1\x38", 4));
  // The only tensor is 32 × 16 four-byte zeros, written after padding the header to 32 bytes.
  b.tensor("token_embd.weight", {32, 16}, 0, 0).pad(32).zeros(32 * 16 * 4);
  test::ScratchDir dir;
  b.write(dir / "broken.gguf");

  auto weights = load_weights(dir / "broken.gguf");
  ASSERT_FALSE(weights.ok());
  // rfind from index 0 equals 0 only when the text starts with the library prefix.
  EXPECT_EQ(weights.error_text().rfind("the inference library could not build the model: ", 0), 0u) << weights.error_text();
  EXPECT_NE(weights.error_text().find("tensor 'output_norm.weight' not found"), std::string::npos) << weights.error_text();
}

using test::kF16;
using test::kF32;
using test::kI8;
using test::kQ4_0;

// The bytes `count` elements of a tensor type take.
uint64_t tensor_bytes(uint32_t type, uint64_t count) {
  // Q4_0 stores 32 elements in 18 bytes, so a 32 × 64 matrix takes 2048 / 32 × 18 = 1152 bytes; a
  // count that is not a multiple of 32 is rounded down. Any type not listed counts 4 bytes per
  // element.
  switch (type) {
    case kF16: return 2 * count;
    case kQ4_0: return count / 32 * 18;
    case kI8: return count;
    default: return 4 * count;
  }
}

// A complete one-layer LLaMA model with zero weights (32-wide, 2 heads,
// 16 tokens), written byte by byte so that a case can change what a real
// writer never would. Parameters are 32-bit counts under "<arch>."; the
// attention tensors follow "attention.key_length" when it is given.
struct ZeroLlama {
  std::string architecture = "llama";
  std::map<std::string, uint32_t> counts = {{"context_length", 64}, {"embedding_length", 32}, {"block_count", 1},
                                            {"feed_forward_length", 64}, {"attention.head_count", 2}};
  float norm_epsilon = 1e-5f;
  // Keys are written as given, without the architecture prefix added to counts.
  std::map<std::string, std::string> texts;       // extra string metadata, full keys
  std::map<std::string, uint32_t> tensor_types;   // f32 unless named here

  test::GgufBytes bytes() const {
    const auto key_length = counts.find("attention.key_length");
    const int64_t heads = counts.at("attention.head_count");
    // Width of the attention matrices: with no key length, 2 heads × (32 / 2) = 32; with key
    // length 131072, 2 × 131072 = 262144.
    const int64_t attention = heads * (key_length == counts.end() ? 32 / heads : key_length->second);
    const std::vector<std::pair<std::string, std::vector<int64_t>>> shapes = {
        {"token_embd.weight", {32, 16}},          {"output_norm.weight", {32}},
        {"output.weight", {32, 16}},              {"blk.0.attn_norm.weight", {32}},
        {"blk.0.attn_q.weight", {32, attention}}, {"blk.0.attn_k.weight", {32, attention}},
        {"blk.0.attn_v.weight", {32, attention}}, {"blk.0.attn_output.weight", {attention, 32}},
        {"blk.0.ffn_norm.weight", {32}},          {"blk.0.ffn_gate.weight", {32, 64}},
        {"blk.0.ffn_down.weight", {64, 32}},      {"blk.0.ffn_up.weight", {32, 64}},
    };
    test::GgufBytes b;
    // The metadata count is the architecture, the epsilon, every count and every text; a mismatch
    // would leave the reader misparsing the rest.
    b.header(3, shapes.size(), 2 + counts.size() + texts.size()).kv_str("general.architecture", architecture);
    for (const auto& [key, value] : counts) b.kv_u32(architecture + "." + key, value);
    for (const auto& [key, value] : texts) b.kv_str(key, value);
    // The epsilon key follows the architecture, so renaming the architecture moves it too.
    b.str(architecture + ".attention.layer_norm_rms_epsilon").u32(test::kTagF32);
    b.raw(std::string(reinterpret_cast<const char*>(&norm_epsilon), sizeof norm_epsilon));
    // The library wants each tensor right after the one before (at 32-byte
    // alignment, which every size here already is).
    uint64_t offset = 0;
    for (const auto& [name, dims] : shapes) {
      const auto it = tensor_types.find(name);
      const uint32_t type = it == tensor_types.end() ? kF32 : it->second;
      b.tensor(name, dims, type, offset);
      // Element counts use at most two dimensions, which covers every shape above.
      offset += tensor_bytes(type, static_cast<uint64_t>(dims.size() == 1 ? dims[0] : dims[0] * dims[1]));
    }
    // After padding, one zero block of the summed tensor sizes holds all tensor data.
    return b.pad(32).zeros(offset);
  }
};

// One damaged model: damage edits a fresh ZeroLlama and error is the exact refusal text expected.
struct UnusableModel {
  const char* name;
  void (*damage)(ZeroLlama&);
  const char* error;
};

class ModelWeightsRefusesUnusableModel : public ::testing::TestWithParam<UnusableModel> {};

// Each of these files once reached the inference library, which then
// stopped the whole process (an assertion or a call through a null
// pointer) while loading it or on its first run.
TEST_P(ModelWeightsRefusesUnusableModel, BeforeTheLibrarySeesIt) {
  ZeroLlama model;
  GetParam().damage(model);
  test::ScratchDir dir;
  model.bytes().write(dir / "model.gguf");
  auto weights = load_weights(dir / "model.gguf");
  // If the damaged model builds anyway, it is run once so that the failure message says how that
  // run ended.
  if (weights.ok()) {
    const std::vector<uint32_t> ids = {1, 2, 3};
    auto run = (*weights)->run(ids, 0);
    FAIL() << "the model was built, and its run " << (run.ok() ? "succeeded" : "failed: " + run.error_text());
  }
  EXPECT_EQ(weights.error_text(), GetParam().error);
}

const UnusableModel kUnusableModels[] = {
    {"OtherArchitecture", [](ZeroLlama& m) { m.architecture = "paddleocr"; },
     "the model's architecture 'paddleocr' is not supported (only LLaMA-family models are)"},
    {"MoreLayersThanTheLibraryHolds", [](ZeroLlama& m) { m.counts["block_count"] = 600; },
     "model parameter llama.block_count = 600 is out of range"},
    {"PredictionLayersPastTheModel", [](ZeroLlama& m) { m.counts["nextn_predict_layers"] = 5; },
     "model parameter llama.nextn_predict_layers = 5 is out of range"},
    {"TooManyExperts", [](ZeroLlama& m) { m.counts["expert_count"] = 2000; },
     "model parameter llama.expert_count = 2000 is out of range"},
    {"ExpertsNoneUsed", [](ZeroLlama& m) { m.counts["expert_count"] = 4; },
     "the model's experts do not fit together (4 experts, 0 used per token, 0 groups)"},
    {"UnknownRopeScaling", [](ZeroLlama& m) { m.texts["llama.rope.scaling.type"] = "bogus"; },
     "model parameter llama.rope.scaling.type names an unknown kind of rope scaling"},
    {"NegativeNormEpsilon", [](ZeroLlama& m) { m.norm_epsilon = -1.0f; },
     "model parameter llama.attention.layer_norm_rms_epsilon = -1.000000 is out of range"},
    {"HalfPrecisionNorm", [](ZeroLlama& m) { m.tensor_types["output_norm.weight"] = kF16; },
     "tensor 'output_norm.weight' is a vector of type f16, not f32"},
    {"IntegerMatrix", [](ZeroLlama& m) { m.tensor_types["blk.0.ffn_down.weight"] = kI8; },
     "tensor 'blk.0.ffn_down.weight' has type i8, which the CPU cannot multiply"},
    // Not a stop but a 4 GiB allocation from an 18 MiB file: two very wide
    // heads, whose weights are small when quantized.
    {"CacheOutOfProportionToTheWeights",
     [](ZeroLlama& m) {
       // Per position: 1 layer × 2 heads × (131072 + 131072) × 2 bytes = 1 MiB, by the formula of
       // the shape test, so 4096 positions give the 4096 MiB in the message. Each quantized 32 ×
       // 262144 attention matrix is 8388608 / 32 × 18 = 4718592 bytes, and four of them make the
       // 18 MiB.
       m.counts["context_length"] = 4096;
       for (const char* key : {"attention.key_length", "attention.value_length", "rope.dimension_count"})
         m.counts[key] = 1u << 17;
       for (const char* name : {"blk.0.attn_q.weight", "blk.0.attn_k.weight", "blk.0.attn_v.weight", "blk.0.attn_output.weight"})
         m.tensor_types[name] = kQ4_0;
     },
     "the model's attention cache for 4096 positions would take 4096 MiB, out of proportion to its 18 MiB of weights"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelWeightsRefusesUnusableModel, ::testing::ValuesIn(kUnusableModels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelWeights, RunsTheUndamagedZeroModel) {
  test::ScratchDir dir;
  // The same writer with no damage must load and run, so each refusal above comes from its damage
  // alone.
  ZeroLlama{}.bytes().write(dir / "model.gguf");
  auto weights = load_weights(dir / "model.gguf");
  ASSERT_TRUE(weights.ok()) << weights.error_text();
  const std::vector<uint32_t> ids = {1, 2, 3};
  auto run = (*weights)->run(ids, 0);
  ASSERT_TRUE(run.ok()) << run.error_text();
  // One score for each of the 16 tokens in the embedding table.
  EXPECT_EQ(run->size(), 16u);
}

}  // namespace
}  // namespace qb
