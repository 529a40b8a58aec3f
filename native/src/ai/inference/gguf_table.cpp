#include "ai/inference/gguf_table.h"

#include <ggml.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "ai/inference/gguf_limits.h"

namespace qb {

namespace {

using namespace gguf_limits;

enum GgufType : uint32_t {
  kU8 = 0, kI8 = 1, kU16 = 2, kI16 = 3, kU32 = 4, kI32 = 5, kF32 = 6,
  kBool = 7, kString = 8, kArray = 9, kU64 = 10, kI64 = 11, kF64 = 12,
};

// Size of a fixed-size value type; 0 for strings, arrays and unknown tags.
uint64_t fixed_size(uint32_t type) {
  switch (type) {
    case kU8: case kI8: case kBool: return 1;
    case kU16: case kI16: return 2;
    case kU32: case kI32: case kF32: return 4;
    case kU64: case kI64: case kF64: return 8;
    default: return 0;
  }
}

// Failures inside the reader; turned into an Error at the entry point.
struct BadFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BoundedReader {
 public:
  BoundedReader(std::FILE* file, uint64_t size) : file_(file), size_(size) {}

  uint64_t position() const { return pos_; }
  uint64_t remaining() const { return size_ - pos_; }

  void read(void* out, uint64_t n, const char* what) {
    if (n > remaining()) throw BadFile(std::string("the file ends inside ") + what);
    if (n > 0 && std::fread(out, 1, n, file_) != n) throw BadFile(std::string("cannot read ") + what);
    pos_ += n;
  }

  template <class T>
  T pod(const char* what) {
    T value;
    read(&value, sizeof value, what);
    return value;
  }

  void skip(uint64_t n, const char* what) {
    if (n > remaining()) throw BadFile(std::string("the file ends inside ") + what);
    // Seek in steps that fit a long on every platform.
    uint64_t left = n;
    while (left > 0) {
      const long step = static_cast<long>(std::min<uint64_t>(left, 1u << 30));
      if (std::fseek(file_, step, SEEK_CUR) != 0) throw BadFile(std::string("cannot read ") + what);
      left -= static_cast<uint64_t>(step);
    }
    pos_ += n;
  }

  std::string string(uint64_t max_bytes, const char* what) {
    const uint64_t n = pod<uint64_t>(what);
    if (n > max_bytes) throw BadFile(std::string(what) + " is " + std::to_string(n) + " bytes long, more than the limit of " + std::to_string(max_bytes));
    if (n > remaining()) throw BadFile(std::string("the file ends inside ") + what);
    std::string text(n, '\0');
    read(text.data(), n, what);
    return text;
  }

  void skip_string(const char* what) {
    const uint64_t n = pod<uint64_t>(what);
    if (n > kMaxStringBytes) throw BadFile(std::string(what) + " is longer than " + std::to_string(kMaxStringBytes) + " bytes");
    skip(n, what);
  }

 private:
  std::FILE* file_;
  uint64_t size_;
  uint64_t pos_ = 0;
};

// Reads one metadata value of `type`; keeps scalar integers and the
// architecture name, skips everything else.
void read_value(BoundedReader& in, const std::string& key, uint32_t type, GgufTable& table) {
  // The library reads this key only as a 32-bit unsigned value.
  if (key == "general.alignment" && type != kU32) throw BadFile("general.alignment must be a 32-bit unsigned integer");
  table.types[key] = type;
  if (type == kString) {
    if (key == "general.architecture") {
      table.architecture = in.string(kMaxKeyBytes, "the architecture name");
      return;
    }
    const uint64_t n = in.pod<uint64_t>("a metadata string");
    if (n > kMaxStringBytes)
      throw BadFile("a metadata string is longer than " + std::to_string(kMaxStringBytes) + " bytes");
    if (n <= GgufTable::kMaxKeptStringBytes) {
      std::string text(n, '\0');
      in.read(text.data(), n, "a metadata string");
      table.strings[key] = std::move(text);
    } else {
      in.skip(n, "a metadata string");
    }
    return;
  }
  if (type == kArray) {
    const uint32_t item_type = in.pod<uint32_t>("an array header");
    const uint64_t count = in.pod<uint64_t>("an array header");
    if (count > kMaxArrayElements) throw BadFile("metadata array '" + key + "' has " + std::to_string(count) + " elements, more than the limit");
    if (item_type == kString) {
      // Every string takes at least its 8-byte length.
      if (count > in.remaining() / 8) throw BadFile("metadata array '" + key + "' is longer than the file");
      for (uint64_t i = 0; i < count; ++i) in.skip_string("a metadata array string");
      return;
    }
    const uint64_t item_size = fixed_size(item_type);
    if (item_size == 0) throw BadFile("metadata array '" + key + "' has unsupported element type " + std::to_string(item_type));
    if (count > in.remaining() / item_size) throw BadFile("metadata array '" + key + "' is longer than the file");
    in.skip(count * item_size, "a metadata array");
    return;
  }
  const uint64_t size = fixed_size(type);
  if (size == 0) throw BadFile("metadata key '" + key + "' has unknown value type " + std::to_string(type));
  uint8_t bytes[8] = {};
  in.read(bytes, size, "a metadata value");
  auto as = [&](auto sample) {
    decltype(sample) v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  };
  std::optional<uint64_t> integer;
  switch (type) {
    case kU8: integer = as(uint8_t{}); break;
    case kU16: integer = as(uint16_t{}); break;
    case kU32: integer = as(uint32_t{}); break;
    case kU64: integer = as(uint64_t{}); break;
    case kI8: if (auto v = as(int8_t{}); v >= 0) integer = static_cast<uint64_t>(v); break;
    case kI16: if (auto v = as(int16_t{}); v >= 0) integer = static_cast<uint64_t>(v); break;
    case kI32: if (auto v = as(int32_t{}); v >= 0) integer = static_cast<uint64_t>(v); break;
    case kI64: if (auto v = as(int64_t{}); v >= 0) integer = static_cast<uint64_t>(v); break;
    case kF32: table.reals[key] = as(float{}); break;
    case kF64: table.reals[key] = as(double{}); break;
    default: break;
  }
  if (key == "general.alignment") {
    const uint64_t alignment = *integer;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) throw BadFile("general.alignment " + std::to_string(alignment) + " is not a power of two");
    table.alignment = alignment;
  }
  if (integer) table.integers[key] = *integer;
}

GgufTensor read_tensor_info(BoundedReader& in) {
  GgufTensor tensor;
  tensor.name = in.string(kMaxTensorNameBytes, "a tensor name");
  const uint32_t n_dims = in.pod<uint32_t>("a tensor header");
  if (n_dims == 0 || n_dims > kMaxDims) throw BadFile("tensor '" + tensor.name + "' has " + std::to_string(n_dims) + " dimensions");
  uint64_t elements = 1;
  for (uint32_t d = 0; d < n_dims; ++d) {
    const auto extent = in.pod<int64_t>("a tensor header");
    if (extent < 1 || extent > kMaxDimension) throw BadFile("tensor '" + tensor.name + "' has a dimension of " + std::to_string(extent));
    if (elements > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / static_cast<uint64_t>(extent))
      throw BadFile("tensor '" + tensor.name + "' has too many elements");
    elements *= static_cast<uint64_t>(extent);
    tensor.dims.push_back(extent);
  }
  tensor.type = in.pod<uint32_t>("a tensor header");
  tensor.offset = in.pod<uint64_t>("a tensor header");

  if (tensor.type >= GGML_TYPE_COUNT) throw BadFile("tensor '" + tensor.name + "' has unknown type " + std::to_string(tensor.type));
  const auto type = static_cast<ggml_type>(tensor.type);
  const int64_t block = ggml_blck_size(type);
  const uint64_t block_bytes = ggml_type_size(type);
  // Types that were removed from the library keep a slot with no size.
  if (block <= 0 || block_bytes == 0) throw BadFile("tensor '" + tensor.name + "' has unsupported type " + std::to_string(tensor.type));
  if (tensor.dims[0] % block != 0)
    throw BadFile("tensor '" + tensor.name + "' has rows of " + std::to_string(tensor.dims[0]) + " elements, not a multiple of its block size " + std::to_string(block));
  const uint64_t blocks = elements / static_cast<uint64_t>(block);
  if (blocks > std::numeric_limits<uint64_t>::max() / block_bytes) throw BadFile("tensor '" + tensor.name + "' is too large");
  tensor.bytes = blocks * block_bytes;
  return tensor;
}

GgufTable read_table(BoundedReader& in, uint64_t file_size) {
  GgufTable table;
  char magic[4];
  in.read(magic, 4, "the file header");
  if (std::memcmp(magic, "GGUF", 4) != 0) {
    if (std::memcmp(magic, "FUGG", 4) == 0) throw BadFile("GGUF files with a byte-swapped header are not supported");
    throw BadFile("not a GGUF file (bad magic)");
  }
  table.version = in.pod<uint32_t>("the file header");
  if (table.version == 1) throw BadFile("GGUF version 1 is no longer supported");
  if (table.version != 2 && table.version != 3) {
    // A big-endian writer's version 2 or 3 reads here as 0x02000000 or
    // 0x03000000; a plain 0 is a little-endian file with a version that
    // never existed.
    if (table.version != 0 && (table.version & 0xFFFFu) == 0)
      throw BadFile("big-endian GGUF files are not supported");
    throw BadFile("unsupported GGUF version " + std::to_string(table.version));
  }
  const uint64_t n_tensors = in.pod<uint64_t>("the file header");
  const uint64_t n_kv = in.pod<uint64_t>("the file header");
  if (n_tensors > kMaxTensors) throw BadFile("the file declares " + std::to_string(n_tensors) + " tensors, more than the limit of " + std::to_string(kMaxTensors));
  if (n_kv > kMaxKeyValues) throw BadFile("the file declares " + std::to_string(n_kv) + " metadata entries, more than the limit of " + std::to_string(kMaxKeyValues));

  for (uint64_t i = 0; i < n_kv; ++i) {
    const std::string key = in.string(kMaxKeyBytes, "a metadata key");
    if (key.empty()) throw BadFile("metadata entry " + std::to_string(i) + " has an empty key");
    const uint32_t type = in.pod<uint32_t>("a metadata entry");
    read_value(in, key, type, table);
  }

  table.tensors.reserve(static_cast<size_t>(n_tensors));
  for (uint64_t i = 0; i < n_tensors; ++i) table.tensors.push_back(read_tensor_info(in));

  const uint64_t header_end = in.position();
  table.data_offset = (header_end + table.alignment - 1) / table.alignment * table.alignment;
  if (n_tensors > 0 && table.data_offset > file_size) throw BadFile("the file ends before its tensor data");
  const uint64_t data_size = file_size - std::min(table.data_offset, file_size);
  for (const auto& tensor : table.tensors) {
    if (tensor.offset % table.alignment != 0) throw BadFile("tensor '" + tensor.name + "' is not aligned");
    if (tensor.offset > data_size || tensor.bytes > data_size - tensor.offset)
      throw BadFile("tensor '" + tensor.name + "' lies beyond the end of the file");
  }
  return table;
}

}  // namespace

const GgufTensor* GgufTable::find_tensor(const std::string& name) const {
  auto it = std::find_if(tensors.begin(), tensors.end(), [&](const GgufTensor& t) { return t.name == name; });
  return it == tensors.end() ? nullptr : &*it;
}

std::optional<uint64_t> GgufTable::integer(const std::string& key) const {
  auto it = integers.find(key);
  if (it == integers.end()) return std::nullopt;
  return it->second;
}

std::optional<double> GgufTable::real(const std::string& key) const {
  auto it = reals.find(key);
  if (it == reals.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> GgufTable::string(const std::string& key) const {
  auto it = strings.find(key);
  if (it == strings.end()) return std::nullopt;
  return it->second;
}

bool GgufTable::is_array(const std::string& key) const {
  auto it = types.find(key);
  return it != types.end() && it->second == kArray;
}

Result<GgufTable> read_gguf_table(std::FILE* file, uint64_t file_size) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return Error("cannot read the model file");
  BoundedReader in(file, file_size);
  try {
    return read_table(in, file_size);
  } catch (const BadFile& e) {
    return Error(e.what());
  }
}

}  // namespace qb
