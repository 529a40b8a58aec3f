// Time of one nucleus draw over a vocabulary of LLaMA's size, for score rows
// of several shapes, against softmax and a sort of the whole vocabulary.
// Usage: quillbright_sampler_bench [google-benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "ai/answer_sampler.h"

namespace {

constexpr size_t kVocab = 32000;

// 0: nearly flat, as random weights give; 1, 2: bell-shaped logits of
// spread 2 and 4; 3: a few clear favourites over a bell.
std::vector<std::vector<float>> score_rows(int shape) {
  std::mt19937 rng(17);
  std::normal_distribution<float> bell(0.0f, shape == 0 ? 0.3f : shape == 2 ? 4.0f : 2.0f);
  std::vector<std::vector<float>> rows(16, std::vector<float>(kVocab));
  for (auto& row : rows) {
    for (auto& s : row) s = bell(rng);
    if (shape == 3) {
      for (int i = 0; i < 5; ++i) row[rng() % kVocab] = 12.0f + static_cast<float>(i);
    }
  }
  return rows;
}

const char* shape_name(int shape) {
  static const char* const names[] = {"flat", "bell2", "bell4", "favourites"};
  return names[shape];
}

void BM_AnswerSamplerDraw(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const auto rows = score_rows(shape);
  qb::AnswerSampler sampler = qb::new_answer_sampler();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sampler.draw(rows[i++ % rows.size()]));
  state.SetLabel(shape_name(shape));
}

// The plain way: softmax, sort every token, walk to top-p, draw.
void BM_FullSortDraw(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const auto rows = score_rows(shape);
  std::vector<double> p(kVocab);
  std::vector<uint32_t> order(kVocab);
  std::mt19937_64 rng(42);
  size_t i = 0;
  for (auto _ : state) {
    const auto& row = rows[i++ % rows.size()];
    const float best = *std::max_element(row.begin(), row.end());
    double total = 0;
    for (size_t k = 0; k < kVocab; ++k) total += p[k] = std::exp((row[k] - best) / qb::kAnswerTemperature);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return p[a] != p[b] ? p[a] > p[b] : a < b; });
    double kept = 0;
    size_t n = 0;
    while (n < kVocab && kept < qb::kAnswerTopP * total) kept += p[order[n++]];
    double target = std::uniform_real_distribution<double>(0, kept)(rng);
    uint32_t drawn = order[0];
    for (size_t k = 0; k < n && target >= 0; ++k) {
      drawn = order[k];
      target -= p[drawn];
    }
    benchmark::DoNotOptimize(drawn);
  }
  state.SetLabel(shape_name(shape));
}

BENCHMARK(BM_AnswerSamplerDraw)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullSortDraw)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
