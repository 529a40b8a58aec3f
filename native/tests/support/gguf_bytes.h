#pragma once
// Builds GGUF files byte by byte, so tests can write exactly the (possibly
// damaged) header, metadata and tensor table a case needs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qb::test {

// GGUF value type tags.
enum GgufTag : uint32_t {
  kTagU8 = 0, kTagI8 = 1, kTagU16 = 2, kTagI16 = 3, kTagU32 = 4, kTagI32 = 5, kTagF32 = 6,
  kTagBool = 7, kTagString = 8, kTagArray = 9, kTagU64 = 10, kTagI64 = 11, kTagF64 = 12,
};

// ggml tensor type ids, as a tensor table entry names them.
enum GgmlType : uint32_t {
  kF32 = 0, kF16 = 1, kQ4_0 = 2, kQ8_0 = 8, kQ4_K = 12, kQ8_K = 15, kI8 = 24, kBF16 = 30,
};

class GgufBytes {
 public:
  GgufBytes& raw(const std::string& bytes);
  GgufBytes& u32(uint32_t v);
  GgufBytes& u64(uint64_t v);
  GgufBytes& i64(int64_t v);
  GgufBytes& str(const std::string& text);  // 64-bit length, then the bytes

  // "GGUF", version, tensor count, metadata count.
  GgufBytes& header(uint32_t version, uint64_t tensors, uint64_t key_values);
  GgufBytes& kv_u32(const std::string& key, uint32_t v);
  GgufBytes& kv_str(const std::string& key, const std::string& v);
  // A tensor table entry; dims in ggml order.
  GgufBytes& tensor(const std::string& name, const std::vector<int64_t>& dims, uint32_t type, uint64_t offset);
  // Zero bytes up to the next multiple of `alignment`.
  GgufBytes& pad(uint64_t alignment);
  GgufBytes& zeros(uint64_t count);

  const std::string& bytes() const { return bytes_; }
  void write(const std::filesystem::path& path) const;

 private:
  std::string bytes_;
};

}  // namespace qb::test
