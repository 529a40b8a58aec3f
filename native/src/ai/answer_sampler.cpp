#include "ai/answer_sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb {

namespace {

// Tokens are grouped by how far their scaled score lies below the best
// one (an eighth of a unit per group), so the cut-off needs a full sort of
// one group only instead of the whole vocabulary on every generated token.
constexpr uint32_t kBuckets = 256;
constexpr double kBucketsPerUnit = 8.0;

}  // namespace

AnswerSampler::AnswerSampler(double top_p, double temperature, uint64_t seed)
    : top_p_(top_p), temperature_(temperature), state_(seed) {}

AnswerSampler new_answer_sampler() { return AnswerSampler(kAnswerTopP, kAnswerTemperature, kAnswerSeed); }

double AnswerSampler::next_unit() {
  // splitmix64: small, fast and the same on every platform.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

uint32_t AnswerSampler::draw(std::span<const float> scores) {
  const auto n = static_cast<uint32_t>(scores.size());
  const double unit = next_unit();
  constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

  float best = kMinusInfinity;
  for (float s : scores) best = s > best ? s : best;  // NaN never compares greater
  if (!(best > kMinusInfinity)) return 0;

  // Unnormalised probabilities: the cut-off and the draw compare against
  // fractions of their total, which saves a pass over the vocabulary. This
  // loop runs over the whole vocabulary for every token of an answer, so it
  // stays free of branches.
  probabilities_.resize(n);
  bucket_of_.resize(n);
  bucket_sum_.assign(kBuckets, 0.0);
  const float inverse_temperature = static_cast<float>(1.0 / temperature_);
  const bool infinite_best = std::isinf(best);
  for (uint32_t i = 0; i < n; ++i) {
    const float s = scores[i];
    float scaled = (s - best) * inverse_temperature;
    if (infinite_best) scaled = s == best ? 0.0f : kMinusInfinity;
    scaled = s == s ? scaled : kMinusInfinity;
    const float p = std::exp(scaled);
    probabilities_[i] = p;
    const float distance = std::min(-scaled * static_cast<float>(kBucketsPerUnit), float(kBuckets - 1));
    const auto bucket = static_cast<uint8_t>(distance);
    bucket_of_[i] = bucket;
    bucket_sum_[bucket] += p;
  }
  double total = 0;
  for (double sum : bucket_sum_) total += sum;
  const double threshold = top_p_ * total;

  // Whole groups are kept while the probability kept stays below top_p;
  // the group where it would reach top_p is the only one that needs its
  // tokens in order.
  double kept = 0;
  uint32_t edge = 0;
  while (edge < kBuckets && kept + bucket_sum_[edge] < threshold) kept += bucket_sum_[edge++];

  kept_.clear();
  edge_.clear();
  for (uint32_t i = 0; i < n; ++i) {
    if (bucket_of_[i] < edge) {
      kept_.push_back(i);
    } else if (bucket_of_[i] == edge) {
      edge_.push_back(i);
    }
  }
  std::sort(edge_.begin(), edge_.end(), [&](uint32_t a, uint32_t c) {
    if (probabilities_[a] != probabilities_[c]) return probabilities_[a] > probabilities_[c];
    return a < c;
  });
  // Tokens that cannot be drawn never join, even when rounding leaves the
  // sum a hair below the threshold at the end of the group.
  for (size_t k = 0; k < edge_.size() && kept < threshold && probabilities_[edge_[k]] > 0; ++k) {
    kept += probabilities_[edge_[k]];
    kept_.push_back(edge_[k]);
  }

  double target = unit * kept;
  for (uint32_t id : kept_) {
    target -= probabilities_[id];
    if (target < 0) return id;
  }
  return kept_.back();
}

}  // namespace qb
