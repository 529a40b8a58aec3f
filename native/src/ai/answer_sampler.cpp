#include "ai/answer_sampler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qb {

namespace {

// e^x for x in [-22, 0], within a few units in the last place of a float.
// Written without calls or branches so that the compiler runs it on several
// scores at once: the C library's expf is a call per score, and the
// vocabulary is scored for every token of an answer.
inline float exp_nonpositive(float x) {
  constexpr float kLog2e = 1.44269504088896341f;
  // ln 2 in two parts: n times the first is exact in a float.
  constexpr float kLn2High = 0.693359375f;
  constexpr float kLn2Low = -2.12194440e-4f;
  // x = n ln2 + r with |r| <= ln2 / 2; the conversion rounds toward zero,
  // which for these negative values rounds up.
  const auto n = static_cast<int32_t>(x * kLog2e - 0.5f);
  const auto nf = static_cast<float>(n);
  const float r = (x - nf * kLn2High) - nf * kLn2Low;
  // Minimax polynomial for (e^r - 1 - r) / r^2 on that interval.
  float p = 1.9875691500e-4f;
  p = p * r + 1.3981999507e-3f;
  p = p * r + 8.3334519073e-3f;
  p = p * r + 4.1665795894e-2f;
  p = p * r + 1.6666665459e-1f;
  p = p * r + 5.0000001201e-1f;
  const float er = p * r * r + r + 1.0f;
  return er * std::bit_cast<float>(static_cast<uint32_t>(n + 127) << 23);
}

// The greatest score that is a number; -inf when none is. Eight running
// maxima side by side, so the comparisons do not wait on each other.
float best_score(std::span<const float> scores) {
  constexpr size_t kLanes = 8;
  float lane[kLanes];
  std::fill(lane, lane + kLanes, -std::numeric_limits<float>::infinity());
  const size_t n = scores.size(), whole = n - n % kLanes;
  for (size_t i = 0; i < whole; i += kLanes) {
    for (size_t j = 0; j < kLanes; ++j) lane[j] = scores[i + j] > lane[j] ? scores[i + j] : lane[j];  // NaN never is
  }
  for (size_t i = whole; i < n; ++i) lane[0] = scores[i] > lane[0] ? scores[i] : lane[0];
  return *std::max_element(lane, lane + kLanes);
}

// Tokens are grouped by their weight's binary exponent and the six bits
// after it, 64 groups to each halving of the weight, heaviest first. Whole
// groups before the cut are kept without looking inside; only the group
// where the cut falls is sorted.
constexpr int kGroupShift = 23 - 6;
constexpr uint32_t kTopBits = std::bit_cast<uint32_t>(2147483648.0f);  // 2^31, above every weight
constexpr uint32_t kZeroGroup = (31u << 23 >> kGroupShift) + 1;       // weight 0, after all others
constexpr uint32_t kGroups = kZeroGroup + 1;

// Calls visit(id) on the tokens of `group` in id order until it answers
// true, and answers that id (n when it never does). Most stretches of the
// vocabulary hold no token of a given group; a stretch is looked at token
// by token only when it does.
template <class Visit>
uint32_t find_in_group(const std::vector<uint16_t>& group_of, uint16_t group, Visit visit) {
  constexpr uint32_t kStretch = 16;
  const auto n = static_cast<uint32_t>(group_of.size());
  const uint16_t* groups = group_of.data();
  for (uint32_t start = 0; start < n; start += kStretch) {
    const uint32_t end = std::min(n, start + kStretch);
    if (end - start == kStretch) {
      bool any = false;
      for (uint32_t k = 0; k < kStretch; ++k) any |= groups[start + k] == group;
      if (!any) continue;
    }
    for (uint32_t k = start; k < end; ++k) {
      if (groups[k] == group && visit(k)) return k;
    }
  }
  return n;
}

}  // namespace

void nucleus_weights(std::span<const float> scores, double temperature, std::vector<uint32_t>& weights) {
  const size_t n = scores.size();
  weights.resize(n);
  const float best = best_score(scores);
  if (!(best > -std::numeric_limits<float>::infinity())) {
    std::fill(weights.begin(), weights.end(), 0u);
    return;
  }
  if (std::isinf(best)) {
    for (size_t i = 0; i < n; ++i) weights[i] = scores[i] == best ? kBestWeight : 0;
    return;
  }
  // Below e^-31 of the best the weight is under one half and rounds to 0;
  // NaN fails the comparison and lands there too.
  const float lowest = static_cast<float>(-31 * std::log(2.0));
  const auto inverse_temperature = static_cast<float>(1.0 / temperature);
  const float* in = scores.data();
  uint32_t* out = weights.data();
  for (size_t i = 0; i < n; ++i) {
    const float x = (in[i] - best) * inverse_temperature;
    const bool counted = x >= lowest;
    const float e = exp_nonpositive(counted ? x : 0.0f);
    const auto w = static_cast<uint32_t>(static_cast<int32_t>(e * static_cast<float>(kBestWeight)));
    out[i] = counted ? w : 0;
  }
}

NucleusCut select_nucleus(std::span<const uint32_t> weights, double top_p, NucleusScratch& scratch) {
  const auto n = static_cast<uint32_t>(weights.size());
  const uint32_t* w = weights.data();
  scratch.group_of.resize(n);
  uint16_t* group_of = scratch.group_of.data();
  // The group follows the float nearest the weight, so equal weights share
  // a group and a heavier weight never lands in a later one.
  for (uint32_t i = 0; i < n; ++i) {
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(w[i])));
    group_of[i] = static_cast<uint16_t>(std::min((kTopBits - bits) >> kGroupShift, kZeroGroup));
  }
  // Two tables, for even and odd tokens: neighbours often share a group,
  // and one table would make each addition wait for the one before.
  scratch.group_sum.assign(2 * kGroups, 0);
  uint64_t* even_sum = scratch.group_sum.data();
  uint64_t* odd_sum = even_sum + kGroups;
  uint32_t i = 0;
  for (; i + 1 < n; i += 2) {
    even_sum[group_of[i]] += w[i];
    odd_sum[group_of[i + 1]] += w[i + 1];
  }
  if (i < n) even_sum[group_of[i]] += w[i];
  uint64_t* group_sum = even_sum;
  uint64_t total = 0;
  for (uint32_t g = 0; g < kZeroGroup; ++g) total += group_sum[g] += odd_sum[g];
  const double threshold = top_p * static_cast<double>(total);

  // A whole group is kept when the weight kept up to its end is still
  // below the threshold, since each of its tokens has no more kept before
  // it. The first group where that fails holds the cut; if none fails,
  // every token that weighs anything is kept, and the cut lies in the last
  // group that has some.
  uint64_t before = 0;
  uint32_t edge = 0;
  uint32_t last_filled = kZeroGroup;
  for (; edge < kZeroGroup; ++edge) {
    if (group_sum[edge] == 0) continue;
    if (!(static_cast<double>(before + group_sum[edge]) < threshold)) break;
    before += group_sum[edge];
    last_filled = edge;
  }
  if (edge == kZeroGroup) {
    if (last_filled == kZeroGroup) return {};
    edge = last_filled;
    before -= group_sum[edge];
  }

  scratch.edge_group = edge;
  scratch.edge.clear();
  find_in_group(scratch.group_of, static_cast<uint16_t>(edge), [&](uint32_t id) {
    scratch.edge.push_back(id);
    return false;
  });
  std::sort(scratch.edge.begin(), scratch.edge.end(),
            [w](uint32_t a, uint32_t b) { return w[a] != w[b] ? w[a] > w[b] : a < b; });
  NucleusCut cut;
  scratch.edge_kept = 0;
  for (uint32_t id : scratch.edge) {
    if (!(static_cast<double>(before) < threshold)) break;
    before += w[id];
    cut.last_weight = w[id];
    cut.last_id = id;
    ++scratch.edge_kept;
  }
  // Nothing kept in the edge group means nothing kept at all: every
  // earlier group left the weight before it below the threshold.
  if (scratch.edge_kept == 0) return {};
  cut.kept_weight = before;
  return cut;
}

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
  const double unit = next_unit();
  nucleus_weights(scores, temperature_, weights_);
  const NucleusCut cut = select_nucleus(weights_, top_p_, scratch_);
  if (cut.kept_weight == 0) return 0;

  // A whole-number target below the kept weight, so the walk is exact. The
  // walk goes group by group, heaviest first, and looks for a token only
  // inside the group the target falls in; within the edge group, only the
  // kept tokens count, in their sorted order.
  uint64_t target = static_cast<uint64_t>(unit * static_cast<double>(cut.kept_weight));
  target = std::min(target, cut.kept_weight - 1);
  const uint32_t* w = weights_.data();
  for (uint32_t g = 0; g < scratch_.edge_group; ++g) {
    const uint64_t sum = scratch_.group_sum[g];
    if (target >= sum) {
      target -= sum;
      continue;
    }
    return find_in_group(scratch_.group_of, static_cast<uint16_t>(g), [&](uint32_t id) {
      if (target < w[id]) return true;
      target -= w[id];
      return false;
    });
  }
  for (uint32_t k = 0; k < scratch_.edge_kept; ++k) {
    const uint32_t id = scratch_.edge[k];
    if (target < w[id]) return id;
    target -= w[id];
  }
  return cut.last_id;  // not reached: the kept weights add up to more than the target
}

}  // namespace qb
