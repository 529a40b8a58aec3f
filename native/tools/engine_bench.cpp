// quillbright-engine-bench: figures for the assistant's model path.
//
//   quillbright-engine-bench write FOLDER
//       writes the benchmark model (random weights, Q8_0, a few hundred MB)
//       and its tokenizer.json into FOLDER
//   quillbright-engine-bench threads
//       prints the thread count the engine picks on this machine
//   quillbright-engine-bench run FOLDER THREADS [TOKENIZER.JSON...]
//       prints one JSON object: prompt and generation tokens per second of
//       our answer path, and tokenizer encode throughput on a large text
//       (with the model's tokenizer and each extra tokenizer file given)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "ai/answer_generation.h"
#include "ai/model_loading.h"
#include "support/tiny_gguf.h"
#include "util/json_text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepetitions = 3;
constexpr size_t kPromptTokens = 512;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

qb::test::TinyModelShape bench_spec() {
  qb::test::TinyModelShape shape;
  shape.n_embd = 1024;
  shape.n_layer = 12;
  shape.n_head = 16;
  shape.n_head_kv = 16;
  shape.n_ff = 2816;
  shape.n_ctx = 4096;
  shape.weight_type = qb::test::WeightType::Q8_0;
  shape.seed = 7;
  return shape;
}

// About two megabytes of English-like text with numbers and punctuation.
std::string large_text() {
  const std::vector<std::string> words = {
      "the", "system", "memory", "Windows", "optimization", "graphics", "driver", "performance", "startup",
      "services", "network", "latency", "settings", "temperature", "processor", "storage", "cleanup", "games",
      "update", "security", "résumé", "naïve", "café", "2024", "3.5GHz", "16GB", "don't", "it's", "(beta)",
      "C:\\Windows\\Temp", "—", "🙂", "日本語", "über"};
  std::mt19937 rng(11);
  std::string text;
  while (text.size() < (2u << 20)) {
    text += words[rng() % words.size()];
    const auto r = rng() % 20;
    text += r == 0 ? ".\n" : r == 1 ? ", " : " ";
  }
  return text;
}

qb::json encode_figures(const qb::Tokenizer& tokenizer, const std::string& text) {
  double best = 0;
  size_t tokens = 0;
  for (int r = 0; r < kRepetitions; ++r) {
    const auto start = Clock::now();
    auto ids = tokenizer.encode(text, true);
    const double s = seconds(Clock::now() - start);
    if (!ids) return {{"error", ids.error_text()}};
    tokens = ids->size();
    best = std::max(best, 1.0 / s);
  }
  return {{"text_bytes", text.size()},
          {"tokens", tokens},
          {"mb_per_second", best * text.size() / 1e6},
          {"tokens_per_second", best * tokens}};
}

int write_model(const std::string& folder) {
  const auto path = qb::test::write_tiny_model(folder, qb::test::large_vocab(32000), bench_spec());
  std::cout << path.string() << std::endl;
  return 0;
}

int run(const std::string& folder, int threads, const std::vector<std::string>& extra_tokenizers) {
  auto model = qb::read_local_model(std::filesystem::path(folder) / "kesta-ai-model.gguf", qb::WeightOptions{threads, 4096});
  if (!model) {
    std::cerr << model.error_text() << std::endl;
    return 1;
  }

  // Prompt processing: one window of random ids at position 0, as the
  // first step of an answer runs it.
  std::mt19937 rng(3);
  std::vector<uint32_t> prompt(kPromptTokens);
  for (auto& id : prompt) id = rng() % model->weights->vocab_size();
  if (auto warm = model->weights->run(prompt, 0); !warm) {
    std::cerr << warm.error_text() << std::endl;
    return 1;
  }
  // Best of the repetitions: on a shared machine the slowest runs measure
  // the neighbours, not the engine.
  double prompt_rate = 0;
  for (int r = 0; r < kRepetitions; ++r) {
    const auto start = Clock::now();
    auto scores = model->weights->run(prompt, 0);
    const double s = seconds(Clock::now() - start);
    if (!scores) {
      std::cerr << scores.error_text() << std::endl;
      return 1;
    }
    prompt_rate = std::max(prompt_rate, kPromptTokens / s);
  }

  // Generation: the answer path itself (encode, run, sample, decode).
  const std::string question = qb::build_answer_prompt("How can I make my games run smoother?", std::nullopt);
  double generation_rate = 0;
  double sampling_us = 0;
  size_t generated = 0, question_tokens = 0;
  for (int r = 0; r < kRepetitions; ++r) {
    auto answer = qb::run_answer(*model, question);
    if (!answer) {
      std::cerr << answer.error_text() << std::endl;
      return 1;
    }
    generated = answer->drawn.size();
    question_tokens = answer->prompt_tokens;
    generation_rate = std::max(generation_rate, (generated - 1) / seconds(answer->generation_time));
    const double per_draw = seconds(answer->sampling_time) * 1e6 / static_cast<double>(generated);
    sampling_us = r == 0 ? per_draw : std::min(sampling_us, per_draw);
  }

  qb::json out = {{"threads", threads},
                  {"prompt_tokens", kPromptTokens},
                  {"prompt_tokens_per_second", prompt_rate},
                  {"answer_prompt_tokens", question_tokens},
                  {"generated_tokens", generated},
                  {"generation_tokens_per_second", generation_rate},
                  {"sampling_microseconds_per_token", sampling_us}};
  const std::string text = large_text();
  out["encode"]["bench model tokenizer"] = encode_figures(model->tokenizer, text);
  for (const auto& file : extra_tokenizers) {
    auto tokenizer = qb::load_tokenizer_file(file);
    out["encode"][file] = tokenizer ? encode_figures(*tokenizer, text) : qb::json{{"error", tokenizer.error_text()}};
  }
  std::cout << out.dump(2) << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "write") return write_model(args[1]);
  if (args.size() == 1 && args[0] == "threads") {
    std::cout << qb::default_inference_threads() << std::endl;
    return 0;
  }
  if (args.size() >= 3 && args[0] == "run") {
    return run(args[1], std::max(1, std::atoi(args[2].c_str())), std::vector<std::string>(args.begin() + 3, args.end()));
  }
  std::cerr << "usage: quillbright-engine-bench write FOLDER | threads | run FOLDER THREADS [TOKENIZER.JSON...]"
            << std::endl;
  return 2;
}
