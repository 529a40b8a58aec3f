/*
 * Tests read_gguf_table, which parses a GGUF file's header, metadata entries and tensor table from
 * a memory-mapped ModelFile. Each test builds the bytes with GgufBytes, writes them to a scratch
 * file and opens it, so the reader sees a real file of exact length. Well-formed files check the
 * version, alignment, typed metadata getters and tensor sizes. A parameterised suite feeds one
 * damaged file per case and demands the exact refusal text, covering header limits, metadata types
 * and lengths, alignment rules and each tensor check.
 */
#include "ai/inference/gguf_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "ai/inference/model_file.h"
#include "support/gguf_bytes.h"
#include "support/scratch_dir.h"
#include "support/tiny_gguf.h"

namespace qb {
namespace {

using test::GgufBytes;

using test::kF32;
using test::kQ8_0;

// A failed open is returned as the error, so tests see it like a parse refusal.
Result<GgufTable> read_bytes(const GgufBytes& bytes) {
  test::ScratchDir dir;
  bytes.write(dir / "model.gguf");
  auto file = ModelFile::open(dir / "model.gguf");
  if (!file) return file.error();
  return read_gguf_table(file->get(), file->size());
}

// A well-formed file: two metadata entries, one 4-float tensor.
GgufBytes valid_file() {
  GgufBytes b;
  // The header's arguments are version, tensor count and metadata count; here that is version 3
  // with one tensor and two entries, matching what follows.
  b.header(3, 1, 2).kv_str("general.architecture", "llama").kv_u32("llama.block_count", 2);
  // Four F32 elements at data offset 0: after padding to 32, sixteen zero bytes supply exactly 4 ×
  // 4 bytes of data.
  b.tensor("token_embd.weight", {4}, kF32, 0).pad(32).zeros(16);
  return b;
}

TEST(GgufTable, ReadsAWellFormedFile) {
  auto table = read_bytes(valid_file());
  ASSERT_TRUE(table.ok()) << table.error_text();
  EXPECT_EQ(table->version, 3u);
  // With no general.alignment entry the table reports an alignment of 32.
  EXPECT_EQ(table->alignment, 32u);
  EXPECT_EQ(table->architecture, "llama");
  EXPECT_EQ(table->integer("llama.block_count"), 2u);
  ASSERT_EQ(table->tensors.size(), 1u);
  EXPECT_EQ(table->tensors[0].name, "token_embd.weight");
  EXPECT_EQ(table->tensors[0].bytes, 16u);
  // The data section begins on a multiple of the alignment, whatever the header's length.
  EXPECT_EQ(table->data_offset % 32, 0u);
}

TEST(GgufTable, KeepsRealsAndShortStringsAndTheTypeOfEveryKey) {
  // One byte over kMaxKeptStringBytes, so the text is dropped while its type is still kept.
  const std::string long_text(GgufTable::kMaxKeptStringBytes + 1, 'x');
  GgufBytes b;
  // The header declares five entries, and exactly five are written below.
  b.header(3, 0, 5).kv_str("general.architecture", "llama").kv_str("llama.rope.scaling.type", "yarn");
  b.kv_str("llama.chat_template", long_text);
  b.str("llama.attention.layer_norm_rms_epsilon").u32(test::kTagF32).raw(std::string("\x00\x00\x80\xbf", 4));
  // An array of two u32 values; integer() gives nothing for it, since only a single value counts.
  b.str("llama.attention.head_count").u32(test::kTagArray).u32(test::kTagU32).u64(2).u32(4).u32(4);
  auto table = read_bytes(b);
  ASSERT_TRUE(table.ok()) << table.error_text();
  EXPECT_EQ(table->string("llama.rope.scaling.type"), "yarn");
  EXPECT_EQ(table->string("llama.chat_template"), std::nullopt);
  EXPECT_EQ(table->types.at("llama.chat_template"), test::kTagString);
  EXPECT_EQ(table->real("llama.attention.layer_norm_rms_epsilon"), -1.0);
  EXPECT_TRUE(table->is_array("llama.attention.head_count"));
  EXPECT_FALSE(table->is_array("llama.rope.scaling.type"));
  EXPECT_EQ(table->integer("llama.attention.head_count"), std::nullopt);
}

TEST(GgufTable, HonoursTheDeclaredAlignment) {
  GgufBytes b;
  // Declaring 64 makes the padding and the data offset follow 64 instead of 32.
  b.header(3, 1, 1).kv_u32("general.alignment", 64);
  // 32 Q8_0 elements form one block, which the table reports as 34 bytes, so 34 zero bytes fill it
  // exactly.
  b.tensor("t", {32}, kQ8_0, 0).pad(64).zeros(34);
  auto table = read_bytes(b);
  ASSERT_TRUE(table.ok()) << table.error_text();
  EXPECT_EQ(table->alignment, 64u);
  EXPECT_EQ(table->data_offset % 64, 0u);
  EXPECT_EQ(table->tensors[0].bytes, 34u);
}

TEST(GgufTable, ReadsTheTinyModelWriterOutput) {
  test::ScratchDir dir;
  test::TinyModelShape shape;
  shape.n_layer = 3;
  const auto path = test::write_tiny_model(dir.path(), test::default_tiny_vocab(), shape);
  auto file = ModelFile::open(path);
  ASSERT_TRUE(file.ok());
  auto table = read_gguf_table(file->get(), file->size());
  ASSERT_TRUE(table.ok()) << table.error_text();
  EXPECT_EQ(table->architecture, "llama");
  // With n_layer 3 the expected count is 3 tensors outside the layers plus 9 per layer: 3 + 27 =
  // 30.
  EXPECT_EQ(table->tensors.size(), 3u + 3u * 9u);
  EXPECT_EQ(table->integer("llama.embedding_length"), 64u);
}

// Each case holds a name that becomes the test's name, a builder run only when its test runs, and
// the exact error text expected.
struct DamagedCase {
  const char* name;
  std::function<GgufBytes()> build;
  const char* error;
};

class GgufTableDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(GgufTableDamaged, IsRefusedWithAText) {
  auto table = read_bytes(GetParam().build());
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error_text(), GetParam().error);
}

// A valid header with one tensor and no metadata, padded to 32 and followed by 64 zero bytes by
// default. Only the tensor entry's own fields can then cause a refusal.
GgufBytes with_tensor(const std::string& name, const std::vector<int64_t>& dims, uint32_t type, uint64_t offset,
                      uint64_t data = 64) {
  GgufBytes b;
  b.header(3, 1, 0).tensor(name, dims, type, offset).pad(32).zeros(data);
  return b;
}

// Several cases stop the bytes exactly where their message says the file ends. For
// ElementCountOverflow, 2^40 × 2^40 = 2^80 elements cannot fit in 64 bits. DataPastTheEnd asks for
// 1024 × 4 = 4096 bytes against the 64 written, and MisalignedOffset uses 8, which is not a
// multiple of 32.
const DamagedCase kDamaged[] = {
    {"Empty", [] { return GgufBytes(); }, "the file ends inside the file header"},
    {"NotGguf", [] { return GgufBytes().raw("PK\x03\x04 this is a zip archive"); }, "not a GGUF file (bad magic)"},
    {"ByteSwappedMagic", [] { return GgufBytes().raw("FUGG").u32(3).u64(0).u64(0); },
     "GGUF files with a byte-swapped header are not supported"},
    {"VersionOne", [] { return GgufBytes().header(1, 0, 0); }, "GGUF version 1 is no longer supported"},
    {"BigEndian", [] { return GgufBytes().header(0x03000000, 0, 0); }, "big-endian GGUF files are not supported"},
    {"FutureVersion", [] { return GgufBytes().header(4, 0, 0); }, "unsupported GGUF version 4"},
    {"VersionZero", [] { return GgufBytes().header(0, 0, 0); }, "unsupported GGUF version 0"},
    {"TooManyTensors", [] { return GgufBytes().header(3, uint64_t{1} << 40, 0); },
     "the file declares 1099511627776 tensors, more than the limit of 65536"},
    {"TooManyKeyValues", [] { return GgufBytes().header(3, 0, uint64_t{1} << 62); },
     "the file declares 4611686018427387904 metadata entries, more than the limit of 65536"},
    {"HugeKey", [] { return GgufBytes().header(3, 0, 1).u64(uint64_t{1} << 60); },
     "a metadata key is 1152921504606846976 bytes long, more than the limit of 65536"},
    {"EmptyKey", [] { return GgufBytes().header(3, 0, 1).str("").u32(test::kTagU32).u32(1); },
     "metadata entry 0 has an empty key"},
    {"StringPastTheEnd", [] { return GgufBytes().header(3, 0, 1).str("k").u32(test::kTagString).u64(1000).raw("abc"); },
     "the file ends inside a metadata string"},
    {"HugeString", [] { return GgufBytes().header(3, 0, 1).str("k").u32(test::kTagString).u64(uint64_t{1} << 40); },
     "a metadata string is longer than 16777216 bytes"},
    {"UnknownValueType", [] { return GgufBytes().header(3, 0, 1).str("k").u32(13).u32(0); },
     "metadata key 'k' has unknown value type 13"},
    {"ArrayOfArrays", [] { return GgufBytes().header(3, 0, 1).str("k").u32(test::kTagArray).u32(test::kTagArray).u64(1); },
     "metadata array 'k' has unsupported element type 9"},
    {"ArrayCountOverLimit",
     [] { return GgufBytes().header(3, 0, 1).str("k").u32(test::kTagArray).u32(test::kTagU8).u64(uint64_t{1} << 50); },
     "metadata array 'k' has 1125899906842624 elements, more than the limit"},
    {"ArrayPastTheEnd",
     [] { return GgufBytes().header(3, 0, 1).str("k").u32(test::kTagArray).u32(test::kTagU32).u64(1000).u32(1); },
     "metadata array 'k' is longer than the file"},
    {"StringArrayPastTheEnd",
     [] { return GgufBytes().header(3, 0, 1).str("k").u32(test::kTagArray).u32(test::kTagString).u64(1u << 20); },
     "metadata array 'k' is longer than the file"},
    {"AlignmentNotPowerOfTwo", [] { return GgufBytes().header(3, 0, 1).kv_u32("general.alignment", 48); },
     "general.alignment 48 is not a power of two"},
    {"AlignmentZero", [] { return GgufBytes().header(3, 0, 1).kv_u32("general.alignment", 0); },
     "general.alignment 0 is not a power of two"},
    {"AlignmentAsText", [] { return GgufBytes().header(3, 0, 1).kv_str("general.alignment", "32"); },
     "general.alignment must be a 32-bit unsigned integer"},
    {"LongTensorName", [] { return with_tensor(std::string(100, 'x'), {4}, kF32, 0); },
     "a tensor name is 100 bytes long, more than the limit of 63"},
    {"FiveDimensions", [] { return with_tensor("t", {1, 1, 1, 1, 1}, kF32, 0); }, "tensor 't' has 5 dimensions"},
    {"NoDimensions", [] { return with_tensor("t", {}, kF32, 0); }, "tensor 't' has 0 dimensions"},
    {"ZeroExtent", [] { return with_tensor("t", {4, 0}, kF32, 0); }, "tensor 't' has a dimension of 0"},
    {"NegativeExtent", [] { return with_tensor("t", {-4}, kF32, 0); }, "tensor 't' has a dimension of -4"},
    {"ElementCountOverflow", [] { return with_tensor("t", {int64_t{1} << 40, int64_t{1} << 40}, kF32, 0); },
     "tensor 't' has too many elements"},
    {"UnknownTensorType", [] { return with_tensor("t", {4}, 99, 0); }, "tensor 't' has unknown type 99"},
    {"RemovedTensorType", [] { return with_tensor("t", {32}, 4, 0); }, "tensor 't' has unsupported type 4"},
    {"PartialBlock", [] { return with_tensor("t", {33}, kQ8_0, 0); },
     "tensor 't' has rows of 33 elements, not a multiple of its block size 32"},
    {"MisalignedOffset", [] { return with_tensor("t", {4}, kF32, 8); }, "tensor 't' is not aligned"},
    {"DataPastTheEnd", [] { return with_tensor("t", {1024}, kF32, 0); }, "tensor 't' lies beyond the end of the file"},
    {"OffsetPastTheEnd", [] { return with_tensor("t", {4}, kF32, uint64_t{1} << 62); },
     "tensor 't' lies beyond the end of the file"},
    {"TruncatedTensorTable", [] { return GgufBytes().header(3, 2, 0).tensor("t", {4}, kF32, 0); },
     "the file ends inside a tensor name"},
};

// Each test is named by its case, so a failure reads as, for example,
// Cases/GgufTableDamaged.IsRefusedWithAText/Empty; case names must therefore be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, GgufTableDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qb
