// The model file's table (header, key-value pairs, tensor list), read from
// any bytes: a model file is whatever the user put in the models folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ai/inference/gguf_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* file = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  auto table = qb::read_gguf_table(file, size);
  std::fclose(file);
  if (!table) return 0;
  // Whatever the table holds can be asked for.
  (void)table->integer("general.alignment");
  (void)table->string("general.architecture");
  (void)table->real("llama.rope.freq_base");
  (void)table->is_array("tokenizer.ggml.tokens");
  for (const auto& tensor : table->tensors) (void)table->find_tensor(tensor.name);
  return 0;
}
