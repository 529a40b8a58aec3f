// quillbright-tiny-model FOLDER [--ctx N] [--hollow-gib N]: writes a tiny
// LLaMA model with random weights ("kesta-ai-model.gguf") and its
// "tokenizer.json" into FOLDER, for trying the assistant's model path
// without a real model. With --hollow-gib the model instead declares at
// least N GiB of weights, written as a sparse file whose data reads as
// zeros, for trying a model larger than memory.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "support/tiny_gguf.h"

namespace {

constexpr const char* kUsage = "usage: quillbright-tiny-model FOLDER [--ctx N] [--hollow-gib N]";

// 16 GiB of 32-bit weights per layer.
void make_hollow(qb::test::TinyModelShape& shape, unsigned long gib) {
  shape.n_embd = 16384;
  shape.n_ff = 65536;
  shape.n_head = 128;
  shape.n_head_kv = 128;
  shape.n_layer = static_cast<uint32_t>(gib / 16 + 1);
  shape.hollow = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::cerr << kUsage << std::endl;
    return 2;
  }
  qb::test::TinyModelShape shape;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    char* end = nullptr;
    const unsigned long value = std::strtoul(argv[i + 1], &end, 10);
    if (*end != '\0' || value == 0 || value > (1ul << 24)) {
      std::cerr << kUsage << std::endl;
      return 2;
    }
    if (option == "--ctx") {
      shape.n_ctx = static_cast<uint32_t>(value);
    } else if (option == "--hollow-gib" && value <= 8192) {
      make_hollow(shape, value);
    } else {
      std::cerr << kUsage << std::endl;
      return 2;
    }
  }
  try {
    const auto path = qb::test::write_tiny_model(argv[1], qb::test::default_tiny_vocab(), shape);
    std::cout << path.string() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}
