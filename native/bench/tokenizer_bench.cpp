// Encode and decode throughput of the tokenizer on the real LLaMA 2 and
// LLaMA 3 tokenizer files, on a large mixed-language text and on a prompt of
// the size the assistant sends. Usage:
//   quillbright_tokenizer_bench [--models DIR] [--text FILE] [google-benchmark flags]
// With --text the texts are the first 1 MiB and 12 KiB of FILE (cut at a
// character; scripts/bench gives it the real mixed text scripts/bench-work
// gathers from this machine); without it, a few made-up paragraphs repeated,
// which the word cache soon holds whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/tokenizer/tokenizer.h"

namespace {

const char* const kParagraphs[] = {
    ("How do I speed up my Windows 11 PC for gaming? I have 16 GB of memory, an 8-core CPU at 3.6 GHz and "
     "a graphics card with 8192 MB. Startup takes 45 seconds and the disk sits at 100% for minutes.\n\n"),
    "Die Auslagerungsdatei wächst ständig; außerdem läuft der Lüfter laut, obwohl kaum Programme offen sind.\n",
    "L'ordinateur redémarre tout seul après la mise à jour ; est-ce que le pilote graphique est en cause ?\n",
    "如何优化我的电脑性能？请关闭不必要的启动程序，并检查磁盘空间。\n",
    "電源プランを「高パフォーマンス」に変更すると、バッテリーの持ちはどうなりますか？\n",
    "Как отключить телеметрию и фоновые службы, не ломая обновления Windows?\n",
    "كيف يمكنني تحسين أداء الحاسوب وتقليل وقت الإقلاع؟\n",
    "Emoji 😀🎮🚀 👨‍👩‍👧‍👦 and code: reg add \"HKLM\\SOFTWARE\\Policies\" /v Value /t REG_DWORD /d 1 /f\n",
    "\t    indented    lines\twith\ttabs   and   runs of    spaces 1234567890 3.14159\n",
};

std::string build_text(std::size_t min_bytes) {
  std::string text;
  while (text.size() < min_bytes) {
    for (const char* p : kParagraphs) text += p;
  }
  return text;
}

// The first `bytes` of `text`, not cut inside a character.
std::string head_of(const std::string& text, std::size_t bytes) {
  std::size_t end = std::min(bytes, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

struct Loaded {
  std::string name;
  qb::Tokenizer tokenizer;
};

void bench_encode(benchmark::State& state, const qb::Tokenizer* tokenizer, const std::string* text) {
  std::size_t tokens = 0;
  for (auto _ : state) {
    auto ids = tokenizer->encode(*text, true);
    if (!ids.ok()) {
      state.SkipWithError(ids.error_text().c_str());
      return;
    }
    tokens = ids->size();
    benchmark::DoNotOptimize(ids->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate);
}

// The assistant decodes an answer's ids together once it is complete.
void bench_decode(benchmark::State& state, const qb::Tokenizer* tokenizer, const std::vector<std::uint32_t>* ids) {
  for (auto _ : state) {
    auto text = tokenizer->decode(*ids, true);
    benchmark::DoNotOptimize(text.ok());
  }
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(ids->size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path models = QB_TOKENIZER_MODELS_DIR;
  std::string text_file;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--models") == 0 && i + 1 < argc) {
      models = argv[++i];
    } else if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc) {
      text_file = argv[++i];
    } else {
      args.push_back(argv[i]);
    }
  }
  int bench_argc = static_cast<int>(args.size());
  benchmark::Initialize(&bench_argc, args.data());

  static std::vector<Loaded> loaded;
  loaded.reserve(2);
  for (const char* name : {"llama2", "llama3"}) {
    const auto path = models / (std::string("tokenizer-") + name) / "models" / "tokenizer.json";
    const auto start = std::chrono::steady_clock::now();
    auto tokenizer = qb::load_tokenizer_file(path);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!tokenizer.ok()) {
      std::fprintf(stderr, "%s: %s (run scripts/bootstrap)\n", name, tokenizer.error_text().c_str());
      return 1;
    }
    std::printf("load %s: %.1f ms\n", name, ms);
    loaded.push_back({name, std::move(tokenizer).value()});
  }

  std::string real;
  if (!text_file.empty()) {
    std::ifstream in(text_file, std::ios::binary);
    real.assign(std::istreambuf_iterator<char>(in), {});
    if (real.size() < (1u << 20)) {
      std::fprintf(stderr, "%s: less than 1 MiB of text\n", text_file.c_str());
      return 1;
    }
    std::printf("text: %s\n", text_file.c_str());
  }
  static const std::string large = real.empty() ? build_text(1u << 20) : head_of(real, 1u << 20);
  static const std::string prompt = real.empty() ? build_text(12 * 1024) : head_of(real, 12 * 1024);
  static std::vector<std::vector<std::uint32_t>> prompt_ids;
  for (const auto& l : loaded) {
    // First encode of the large text, before the word cache has seen it.
    const auto start = std::chrono::steady_clock::now();
    auto ids = l.tokenizer.encode(large, true);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ids.ok()) {
      std::printf("first encode %s: %zu bytes -> %zu tokens in %.1f ms (%.2f MB/s)\n", l.name.c_str(), large.size(),
                  ids->size(), s * 1e3, static_cast<double>(large.size()) / s / 1e6);
    }
    prompt_ids.push_back(*l.tokenizer.encode(prompt, true));
  }
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const auto& l = loaded[i];
    benchmark::RegisterBenchmark(("encode_1MiB/" + l.name).c_str(), bench_encode, &l.tokenizer, &large)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("encode_prompt_12KiB/" + l.name).c_str(), bench_encode, &l.tokenizer, &prompt)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("decode_prompt_12KiB/" + l.name).c_str(), bench_decode, &l.tokenizer,
                                 &prompt_ids[i])
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
