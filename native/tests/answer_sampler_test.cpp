#include "ai/answer_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <vector>

namespace qb {
namespace {

// Scores whose softmax at temperature 0.7 gives exactly `probabilities`.
std::vector<float> scores_for(const std::vector<double>& probabilities) {
  std::vector<float> scores;
  for (double p : probabilities) scores.push_back(static_cast<float>(kAnswerTemperature * std::log(p)));
  return scores;
}

std::vector<int> draw_counts(const std::vector<float>& scores, int draws) {
  AnswerSampler sampler = new_answer_sampler();
  std::vector<int> counts(scores.size(), 0);
  for (int i = 0; i < draws; ++i) ++counts[sampler.draw(scores)];
  return counts;
}

TEST(AnswerSampler, CutsTheTailAtNinetyFivePercent) {
  // Kept before each token: 0, .5, .8, .9 (kept) and .96 (cut).
  const auto counts = draw_counts(scores_for({0.5, 0.3, 0.1, 0.06, 0.04}), 4000);
  EXPECT_EQ(counts[4], 0);
  for (int i = 0; i < 4; ++i) EXPECT_GT(counts[i], 0) << "token " << i;
  // Draws follow the kept probabilities (0.5/0.96 for the first).
  EXPECT_NEAR(counts[0] / 4000.0, 0.5 / 0.96, 0.05);
  EXPECT_NEAR(counts[1] / 4000.0, 0.3 / 0.96, 0.05);
}

TEST(AnswerSampler, KeepsOnlyTheLeaderWhenItAloneHoldsNinetyFivePercent) {
  const auto counts = draw_counts(scores_for({0.01, 0.97, 0.01, 0.01}), 500);
  EXPECT_EQ(counts[1], 500);
}

// The nucleus by the rule itself: every token sorted, heaviest first and
// equal weights by id, kept while it weighs more than 0 and the weight kept
// before it is below top_p of the total. The ids kept, in ascending order.
std::vector<uint32_t> nucleus_by_full_sort(const std::vector<uint32_t>& weights, double top_p, uint64_t& kept_weight) {
  std::vector<uint32_t> order(weights.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return weights[a] != weights[b] ? weights[a] > weights[b] : a < b;
  });
  const uint64_t total = std::accumulate(weights.begin(), weights.end(), uint64_t{0});
  const double threshold = top_p * static_cast<double>(total);
  std::vector<uint32_t> kept;
  kept_weight = 0;
  for (uint32_t id : order) {
    if (weights[id] == 0 || !(static_cast<double>(kept_weight) < threshold)) break;
    kept.push_back(id);
    kept_weight += weights[id];
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The ids the cut keeps, in ascending order.
std::vector<uint32_t> kept_by(const NucleusCut& cut, const std::vector<uint32_t>& weights) {
  std::vector<uint32_t> kept;
  for (uint32_t id = 0; id < weights.size(); ++id) {
    if (cut.keeps(id, weights[id])) kept.push_back(id);
  }
  return kept;
}

struct Lcg {
  uint64_t state;
  uint64_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  }
  double unit() { return static_cast<double>(next()) / static_cast<double>(1ull << 31); }
};

// Score vectors of the kinds a model gives and a few it should not: ties
// everywhere, bell-shaped logits, one clear leader, a flat row, values that
// are not numbers, and vocabularies from one token to well past LLaMA's.
std::vector<std::vector<float>> score_vectors() {
  std::vector<std::vector<float>> out;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Lcg rng{12345};
  const size_t sizes[] = {1, 2, 3, 7, 64, 500, 4096, 32000};
  for (int round = 0; round < 12; ++round) {
    for (size_t n : sizes) {
      if (n == 32000 && round % 6 != 0) continue;  // the reference sort is slow under the sanitizers
      std::vector<float> quantised(n), bell(n), leader(n), sparse_specials(n);
      const float spread = 0.5f + static_cast<float>(round);
      for (size_t i = 0; i < n; ++i) {
        quantised[i] = static_cast<float>(rng.next() % (20 + 40 * round)) / 8.0f - 5.0f;
        const double u1 = std::max(rng.unit(), 1e-12), u2 = rng.unit();
        bell[i] = spread * static_cast<float>(std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2));
        leader[i] = static_cast<float>(rng.unit());
        const auto r = rng.next() % 10;
        sparse_specials[i] = r == 0 ? nan : r == 1 ? -inf : static_cast<float>(rng.next() % 3);
      }
      leader[rng.next() % n] = 3.0f + static_cast<float>(round);
      out.push_back(quantised);
      out.push_back(bell);
      out.push_back(leader);
      out.push_back(sparse_specials);
      if (round == 0) out.push_back(std::vector<float>(n, 1.5f));
    }
  }
  std::vector<float> with_infinity(100, 0.0f);
  with_infinity[10] = with_infinity[90] = inf;
  out.push_back(with_infinity);
  out.push_back(std::vector<float>(50, -inf));
  out.push_back(std::vector<float>(50, nan));
  out.push_back(std::vector<float>(150000, 0.25f));  // a vocabulary past LLaMA 3's, every score tied
  return out;
}

TEST(AnswerSampler, KeepsExactlyTheNucleusOfTheFullSort) {
  NucleusScratch scratch;
  std::vector<uint32_t> weights;
  size_t compared = 0, cut_inside = 0;
  for (const auto& scores : score_vectors()) {
    nucleus_weights(scores, kAnswerTemperature, weights);
    // Other cut-offs only on the smaller vectors, to keep the sanitizer run short.
    const std::vector<double> cutoffs = scores.size() > 4096 ? std::vector<double>{kAnswerTopP}
                                                             : std::vector<double>{kAnswerTopP, 0.5, 0.999, 1.0};
    for (double top_p : cutoffs) {
      uint64_t expected_weight = 0;
      const auto expected = nucleus_by_full_sort(weights, top_p, expected_weight);
      const NucleusCut cut = select_nucleus(weights, top_p, scratch);
      ASSERT_EQ(kept_by(cut, weights), expected)
          << "vector " << compared << " of " << scores.size() << " scores, top_p " << top_p;
      ASSERT_EQ(cut.kept_weight, expected_weight);
      ++compared;
      cut_inside += !expected.empty() && expected.size() + 1 < scores.size();
    }
  }
  EXPECT_GT(cut_inside, compared / 2);  // most vectors are cut somewhere in the middle
}

TEST(AnswerSampler, KeepsExactlyTheNucleusOfTheFullSortForRawWeights) {
  // Weights straight from the generator: tiny ones with many ties and
  // zeros, powers of two on the group edges, and near-equal heavy ones.
  NucleusScratch scratch;
  Lcg rng{99};
  for (int round = 0; round < 300; ++round) {
    const size_t n = 1 + rng.next() % 3000;
    std::vector<uint32_t> weights(n);
    for (auto& w : weights) {
      switch (round % 3) {
        case 0: w = static_cast<uint32_t>(rng.next() % 6); break;
        case 1: w = static_cast<uint32_t>(uint64_t{kBestWeight} >> (rng.next() % 34)); break;  // 0 past 2^-30
        default: w = rng.next() % 2 ? kBestWeight - static_cast<uint32_t>(rng.next() % 3) : static_cast<uint32_t>(rng.next() % 100000);
      }
    }
    const double top_p = round % 5 == 0 ? 0.3 : kAnswerTopP;
    uint64_t expected_weight = 0;
    const auto expected = nucleus_by_full_sort(weights, top_p, expected_weight);
    const NucleusCut cut = select_nucleus(weights, top_p, scratch);
    ASSERT_EQ(kept_by(cut, weights), expected) << "round " << round;
    ASSERT_EQ(cut.kept_weight, expected_weight) << "round " << round;
  }
}

TEST(AnswerSampler, DrawsOnlyFromTheNucleus) {
  NucleusScratch scratch;
  std::vector<uint32_t> weights;
  AnswerSampler sampler = new_answer_sampler();
  for (const auto& scores : score_vectors()) {
    nucleus_weights(scores, kAnswerTemperature, weights);
    const NucleusCut cut = select_nucleus(weights, kAnswerTopP, scratch);
    for (int i = 0; i < 3; ++i) {
      const uint32_t id = sampler.draw(scores);
      ASSERT_LT(id, scores.size());
      if (cut.kept_weight == 0) {
        ASSERT_EQ(id, 0u);
      } else {
        ASSERT_TRUE(cut.keeps(id, weights[id])) << "drew " << id << " of " << scores.size();
      }
    }
  }
}

TEST(AnswerSampler, DrawsEveryKeptTokenInProportion) {
  // 100 tied favourites hold 100/112 of the weight and are kept whole; the
  // cut falls among 100 tied outsiders of 0.12 each, of which 54 are kept
  // (100 + 53 * 0.12 is still below 0.95 * 112 = 106.4).
  std::vector<double> probabilities(100, 1.0 / 112);
  probabilities.resize(200, 0.12 / 112);
  const auto scores = scores_for(probabilities);
  std::vector<int> counts(scores.size(), 0);
  AnswerSampler sampler = new_answer_sampler();
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) ++counts[sampler.draw(scores)];
  int outsiders = 0;
  for (size_t id = 0; id < 100; ++id) EXPECT_GT(counts[id], 110) << id;  // about 188 each
  for (size_t id = 100; id < 200; ++id) {
    if (id >= 154) {
      EXPECT_EQ(counts[id], 0) << id;
    }
    outsiders += counts[id];
  }
  EXPECT_NEAR(outsiders / double(kDraws), 6.48 / 106.48, 0.01);
}

TEST(AnswerSampler, WeighsTokensByTheirProbabilityRelativeToTheBest) {
  // A sweep from the best score down past the point where weights reach 0.
  std::vector<float> scores;
  for (int i = 0; i <= 3000; ++i) scores.push_back(2.0f - static_cast<float>(i) * 0.01f);
  std::vector<uint32_t> weights;
  nucleus_weights(scores, kAnswerTemperature, weights);
  ASSERT_EQ(weights.size(), scores.size());
  EXPECT_EQ(weights[0], kBestWeight);
  for (size_t i = 1; i < scores.size(); ++i) {
    const double expected = kBestWeight * std::exp((static_cast<double>(scores[i]) - 2.0) / kAnswerTemperature);
    ASSERT_NEAR(weights[i], expected, expected * 1e-6 + 1) << "score " << scores[i];
    ASSERT_LE(weights[i], weights[i - 1]) << "score " << scores[i];
  }
  EXPECT_EQ(weights.back(), 0u);  // e^-43 of the best cannot be drawn
}

TEST(AnswerSampler, FreshSamplersRepeatTheSameDraws) {
  const auto scores = scores_for({0.2, 0.2, 0.2, 0.2, 0.2});
  AnswerSampler a = new_answer_sampler(), b = new_answer_sampler();
  std::vector<uint32_t> first, second;
  for (int i = 0; i < 100; ++i) {
    first.push_back(a.draw(scores));
    second.push_back(b.draw(scores));
  }
  EXPECT_EQ(first, second);
  EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 1u);

  AnswerSampler other_seed(kAnswerTopP, kAnswerTemperature, 43);
  std::vector<uint32_t> third;
  for (int i = 0; i < 100; ++i) third.push_back(other_seed.draw(scores));
  EXPECT_NE(first, third);
}

TEST(AnswerSampler, IgnoresScoresThatAreNotNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float minus_inf = -std::numeric_limits<float>::infinity();
  const std::vector<float> scores = {nan, 1.0f, minus_inf, 1.0f, nan};
  AnswerSampler sampler = new_answer_sampler();
  for (int i = 0; i < 200; ++i) {
    const uint32_t id = sampler.draw(scores);
    EXPECT_TRUE(id == 1 || id == 3) << id;
  }
}

}  // namespace
}  // namespace qb
