// A tokenizer.json read from any text, then made to encode and decode a
// text. The input is the text to encode, ended by a backslash and any other
// character (a doubled backslash stands for one), then the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ai/tokenizer/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(512);
  const std::string file = input.ConsumeRemainingBytesAsString();
  auto tokenizer = qb::load_tokenizer_text(file);
  if (!tokenizer) return 0;
  for (bool special : {false, true}) {
    auto ids = tokenizer->encode(text, special);
    if (!ids) continue;
    for (uint32_t id : *ids) (void)tokenizer->id_to_token(id);
    auto back = tokenizer->decode(*ids, !special);
    (void)back;
  }
  (void)tokenizer->token_to_id(text);
  return 0;
}
