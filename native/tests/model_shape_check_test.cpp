/*
 * Tests check_model_shape, which reads a parsed GGUF table and either reports the model's shape or
 * refuses it with one exact error text. Every refusal case starts from the consistent table built
 * by llama_table, changes one thing through its damage function, and compares the whole message,
 * so the wording is part of what is checked. The accepting tests read back the vocabulary, cache
 * and weight sizes, and show that experts, yarn rope scaling, an epsilon and matrices of several
 * types pass together.
 */
#include "ai/inference/model_shape_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/gguf_bytes.h"

namespace qb {
namespace {

using test::kBF16;
using test::kF16;
using test::kF32;
using test::kI8;
using test::kQ4_K;
using test::kQ8_0;
using test::kQ8_K;

// A LLaMA table with 64-wide embeddings, 4 heads of 16 and 2 key/value heads.
GgufTable llama_table() {
  GgufTable table;
  table.architecture = "llama";
  table.integers = {{"llama.context_length", 2048}, {"llama.embedding_length", 64}, {"llama.block_count", 2},
                    {"llama.attention.head_count", 4}, {"llama.attention.head_count_kv", 2},
                    {"llama.rope.dimension_count", 16}};
  // The fields are name, dimensions, type, offset and byte size; 64 × 300 four-byte elements give
  // the 76800 bytes, and the second dimension, 300, is what the check reports as the vocabulary.
  table.tensors.push_back({"token_embd.weight", {64, 300}, 0, 0, 64 * 300 * 4});
  return table;
}

TEST(ModelShapeCheck, AcceptsAConsistentLlamaTableAndReportsItsShape) {
  auto shape = check_model_shape(llama_table());
  ASSERT_TRUE(shape.ok()) << shape.error_text();
  EXPECT_EQ(shape->vocab_size, 300u);
  // 2 layers, 2 key/value heads of 16, keys and values of 2 bytes each.
  EXPECT_EQ(shape->cache_bytes_per_position, 2u * 2u * (16u + 16u) * 2u);
  // With a single tensor in the table, the reported weight size equals that tensor's declared byte
  // size.
  EXPECT_EQ(shape->weight_bytes, 64u * 300u * 4u);
}

// One refusal: name becomes the test's suffix, damage edits a fresh copy of the LLaMA table, and
// error is the exact text expected back.
struct ShapeCase {
  const char* name;
  void (*damage)(GgufTable&);
  const char* error;
};

class ModelShapeRefused : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ModelShapeRefused, WithAText) {
  GgufTable table = llama_table();
  // Each parameter damages its own new table, so no case leaks its change into the next.
  GetParam().damage(table);
  auto shape = check_model_shape(table);
  ASSERT_FALSE(shape.ok());
  EXPECT_EQ(shape.error_text(), GetParam().error);
}

// Names here must be unique and usable as test names, since the instantiation below turns each
// into one.
const ShapeCase kRefused[] = {
    {"NoArchitecture", [](GgufTable& t) { t.architecture.clear(); }, "the model file names no architecture"},
    {"NoEmbeddingTable", [](GgufTable& t) { t.tensors.clear(); }, "the model file has no token embedding table"},
    {"FlatEmbeddingTable", [](GgufTable& t) { t.tensors[0].dims = {64}; },
     "the model file has no token embedding table"},
    {"VocabularyOverInt32", [](GgufTable& t) { t.tensors[0].dims = {64, int64_t{1} << 31}; },
     "the model's vocabulary is too large"},
    {"ZeroContext", [](GgufTable& t) { t.integers["llama.context_length"] = 0; },
     "model parameter llama.context_length = 0 is out of range"},
    {"HugeContext", [](GgufTable& t) { t.integers["llama.context_length"] = uint64_t{1} << 40; },
     "model parameter llama.context_length = 1099511627776 is out of range"},
    {"ZeroHeads", [](GgufTable& t) { t.integers["llama.attention.head_count"] = 0; },
     "model parameter llama.attention.head_count = 0 is out of range"},
    {"TooManyLayers", [](GgufTable& t) { t.integers["llama.block_count"] = 100000; },
     "model parameter llama.block_count = 100000 is out of range"},
    {"HeadsNotShared", [](GgufTable& t) { t.integers["llama.attention.head_count_kv"] = 3; },
     "the model's 4 attention heads cannot be shared by 3 key/value heads"},
    {"EmbeddingNotSplitByHeads", [](GgufTable& t) { t.integers["llama.embedding_length"] = 66; },
     "the model's embedding length 66 is not a multiple of its 4 heads"},
    {"PartialRotation", [](GgufTable& t) { t.integers["llama.rope.dimension_count"] = 8; },
     "the model's attention head sizes do not agree (key 16, value 16, rotary 8)"},
    {"KeyValueSizesDiffer", [](GgufTable& t) { t.integers["llama.attention.value_length"] = 32; },
     "the model's attention head sizes do not agree (key 16, value 32, rotary 16)"},
    // Each case below passed the check once and then stopped the process
    // inside the inference library, while loading or on the first run.
    {"OtherArchitecture",
     [](GgufTable& t) {
       t.architecture = "paddleocr";
       // The integers are replaced whole, so no llama.* key remains and only the architecture name
       // can cause the refusal.
       t.integers = {{"paddleocr.embedding_length", 64}, {"paddleocr.attention.head_count", 4}};
     },
     "the model's architecture 'paddleocr' is not supported (only LLaMA-family models are)"},
    {"LayersPastTheLibrarysArrays", [](GgufTable& t) { t.integers["llama.block_count"] = 513; },
     "model parameter llama.block_count = 513 is out of range"},
    {"PredictionLayersPastTheModel", [](GgufTable& t) { t.integers["llama.nextn_predict_layers"] = 3; },
     "model parameter llama.nextn_predict_layers = 3 is out of range"},
    {"TooManyExperts", [](GgufTable& t) { t.integers["llama.expert_count"] = 1025; },
     "model parameter llama.expert_count = 1025 is out of range"},
    {"ExpertsNoneUsed", [](GgufTable& t) { t.integers["llama.expert_count"] = 8; },
     "the model's experts do not fit together (8 experts, 0 used per token, 0 groups)"},
    {"MoreExpertsUsedThanThereAre",
     [](GgufTable& t) {
       // Four experts with eight used per token: the used count must not exceed the expert count.
       t.integers["llama.expert_count"] = 4;
       t.integers["llama.expert_used_count"] = 8;
     },
     "the model's experts do not fit together (4 experts, 8 used per token, 0 groups)"},
    {"ExpertsUsedWithoutExperts", [](GgufTable& t) { t.integers["llama.expert_used_count"] = 2; },
     "the model's experts do not fit together (0 experts, 2 used per token, 0 groups)"},
    {"GroupedExperts",
     [](GgufTable& t) {
       // Two used out of eight passes in the accepting test below, so only the group count of 2
       // makes this case fail.
       t.integers["llama.expert_count"] = 8;
       t.integers["llama.expert_used_count"] = 2;
       t.integers["llama.expert_group_count"] = 2;
     },
     "the model's experts do not fit together (8 experts, 2 used per token, 2 groups)"},
    {"HeadCountPerLayer",
     [](GgufTable& t) {
       // The key is left with an array type tag and no integer value, so the refusal comes from
       // the tag alone.
       t.integers.erase("llama.attention.head_count");
       t.types["llama.attention.head_count"] = test::kTagArray;
     },
     "model parameter llama.attention.head_count must be a single value, not a list"},
    {"ExpertsUsedPerLayer", [](GgufTable& t) { t.types["llama.expert_used_count"] = test::kTagArray; },
     "model parameter llama.expert_used_count must be a single value, not a list"},
    {"UnknownRopeScaling",
     [](GgufTable& t) {
       // Scaling names are checked against the known kinds; "yarn" passes in the accepting test,
       // "cubic" does not.
       t.types["llama.rope.scaling.type"] = test::kTagString;
       t.strings["llama.rope.scaling.type"] = "cubic";
     },
     "model parameter llama.rope.scaling.type names an unknown kind of rope scaling"},
    {"RopeScalingNameTooLongToKeep", [](GgufTable& t) { t.types["llama.rope.scaling.type"] = test::kTagString; },
     "model parameter llama.rope.scaling.type names an unknown kind of rope scaling"},
    {"NegativeNormEpsilon", [](GgufTable& t) { t.reals["llama.attention.layer_norm_rms_epsilon"] = -1e-5; },
     "model parameter llama.attention.layer_norm_rms_epsilon = -0.000010 is out of range"},
    {"NanNormEpsilon", [](GgufTable& t) { t.reals["llama.attention.layer_norm_rms_epsilon"] = std::nan(""); },
     "model parameter llama.attention.layer_norm_rms_epsilon = nan is out of range"},
    {"HalfPrecisionNorm", [](GgufTable& t) { t.tensors.push_back({"output_norm.weight", {64}, kF16, 0, 128}); },
     "tensor 'output_norm.weight' is a vector of type f16, not f32"},
    {"QuantizedNormWithTrailingOnes",
     [](GgufTable& t) { t.tensors.push_back({"blk.0.attn_norm.weight", {64, 1, 1}, kQ8_0, 0, 68}); },
     "tensor 'blk.0.attn_norm.weight' is a vector of type q8_0, not f32"},
    {"IntegerMatrix", [](GgufTable& t) { t.tensors.push_back({"blk.0.attn_q.weight", {64, 64}, kI8, 0, 4096}); },
     "tensor 'blk.0.attn_q.weight' has type i8, which the CPU cannot multiply"},
    {"MatrixOfADotProductOperandType", [](GgufTable& t) { t.tensors[0] = {"token_embd.weight", {256, 300}, kQ8_K, 0, 300 * 292}; },
     "tensor 'token_embd.weight' has type q8_K, which the CPU cannot multiply"},
};

// The name generator makes each case show up as Cases/ModelShapeRefused.WithAText/<name>.
INSTANTIATE_TEST_SUITE_P(Cases, ModelShapeRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusals: every addition here is a valid version of something refused
// above.
TEST(ModelShapeCheck, AcceptsExpertsScalingAndEveryTypeTheCpuMultiplies) {
  GgufTable table = llama_table();
  table.integers["llama.expert_count"] = 8;
  table.integers["llama.expert_used_count"] = 2;
  // Zero prediction layers is allowed, whereas 3 in a two-layer model is refused.
  table.integers["llama.nextn_predict_layers"] = 0;
  table.types["llama.rope.scaling.type"] = test::kTagString;
  table.strings["llama.rope.scaling.type"] = "yarn";
  table.reals["llama.attention.layer_norm_rms_epsilon"] = 1e-5;
  // A 64-wide f32 vector at 4 bytes each is 256 bytes, the form that norm vectors must take.
  table.tensors.push_back({"output_norm.weight", {64}, kF32, 0, 256});
  for (uint32_t type : {kF32, kF16, kQ8_0, kQ4_K, kBF16})
    table.tensors.push_back({"matrix of type " + std::to_string(type), {256, 64}, type, 0, 0});
  auto shape = check_model_shape(table);
  EXPECT_TRUE(shape.ok()) << shape.error_text();
}

}  // namespace
}  // namespace qb
