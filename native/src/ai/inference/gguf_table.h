#pragma once
// Our own reading of a GGUF file's header, metadata and tensor table, done
// before the file reaches the inference library. The file comes from the
// user's models folder and the program runs elevated, so every count, size
// and offset is checked against the file and against fixed limits here;
// the library then only ever sees a table that is consistent.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace qb {

struct GgufTensor {
  std::string name;
  std::vector<int64_t> dims;  // ggml order: dims[0] is the row length
  uint32_t type = 0;          // ggml type id
  uint64_t offset = 0;        // from the start of the data section
  uint64_t bytes = 0;
};

struct GgufTable {
  uint32_t version = 0;
  uint64_t alignment = 32;
  uint64_t data_offset = 0;  // where the data section starts in the file
  std::string architecture;  // "general.architecture"; may be empty
  // Scalar integer metadata (unsigned, or signed and not negative), for
  // the hyperparameters that are checked and handed on.
  std::map<std::string, uint64_t> integers;
  // Scalar floating-point metadata (32- or 64-bit).
  std::map<std::string, double> reals;
  // Scalar strings of at most kMaxKeptStringBytes; a longer one is only
  // listed in `types`.
  std::map<std::string, std::string> strings;
  // The GGUF value type of every metadata key (8 for a string, 9 for an
  // array, ...), so a check can tell a list from a single value.
  std::map<std::string, uint32_t> types;
  std::vector<GgufTensor> tensors;

  static constexpr uint64_t kMaxKeptStringBytes = 256;

  const GgufTensor* find_tensor(const std::string& name) const;
  std::optional<uint64_t> integer(const std::string& key) const;
  std::optional<double> real(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;
  // True when `key` is present with an array value.
  bool is_array(const std::string& key) const;
};

// Reads and checks the table of the open `file` of `file_size` bytes from
// its start. Leaves the file position anywhere. Errors carry a text that
// says what is wrong with the file.
Result<GgufTable> read_gguf_table(std::FILE* file, uint64_t file_size);

}  // namespace qb
