// quillbright-tiny-model FOLDER [--ctx N]: writes a tiny LLaMA model with
// random weights ("kesta-ai-model.gguf") and its "tokenizer.json" into
// FOLDER, for trying the assistant's model path without a real model.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "support/tiny_gguf.h"

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--ctx")) {
    std::cerr << "usage: quillbright-tiny-model FOLDER [--ctx N]" << std::endl;
    return 2;
  }
  qb::test::TinyModelShape shape;
  if (argc == 4) shape.n_ctx = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  try {
    const auto path = qb::test::write_tiny_model(argv[1], qb::test::default_tiny_vocab(), shape);
    std::cout << path.string() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}
