#pragma once
// Nucleus (top-p) sampling for the assistant's answers: scores divided by
// the temperature, turned into probabilities, the least probable tail cut
// off, and one id drawn from what is left. Each answer gets a fresh sampler
// with the same seed, so one question on one model always reads the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qb {

inline constexpr double kAnswerTopP = 0.95;
inline constexpr double kAnswerTemperature = 0.7;
inline constexpr uint64_t kAnswerSeed = 42;

// The probabilities before they are normalised, as whole numbers: the best
// token weighs 2^30 and every other e^((score - best) / temperature) times
// that (to about a float's precision), rounded down. Sums of whole numbers are exact, so what is kept
// cannot depend on the order in which tokens are added up. A token less
// likely than the best by more than 2^30 weighs 0 and cannot be drawn, nor
// can a score that is not a number; when no score is a number above -inf,
// every weight is 0.
// REQUIRES: scores.size() < 2^32.
void nucleus_weights(std::span<const float> scores, double temperature, std::vector<uint32_t>& weights);
inline constexpr uint32_t kBestWeight = uint32_t{1} << 30;

// Where the nucleus ends. Taking the tokens heaviest first, equal weights
// by ascending id, each is kept while it weighs more than 0 and the weight
// kept before it, as a double, is below top_p times the total as a double.
// The kept tokens are exactly those ahead of or at the last one kept.
struct NucleusCut {
  uint64_t kept_weight = 0;
  // The last token kept; as it stands, nothing is (no weight reaches it).
  uint32_t last_weight = UINT32_MAX;
  uint32_t last_id = 0;

  bool keeps(uint32_t id, uint32_t weight) const {
    return weight > last_weight || (weight == last_weight && id <= last_id);
  }
};

// Reused between draws so a draw allocates nothing. After a selection it
// also holds each token's group, the weight of each group, and the tokens
// of the group where the cut fell, sorted, the kept ones first.
struct NucleusScratch {
  std::vector<uint16_t> group_of;
  std::vector<uint64_t> group_sum;
  std::vector<uint32_t> edge;
  uint32_t edge_group = 0;
  uint32_t edge_kept = 0;
};

// The cut for `weights` by the rule above. Only the few tokens close to
// the cut are sorted, never the whole vocabulary.
// REQUIRES: every weight is below 2^31; weights.size() < 2^32.
NucleusCut select_nucleus(std::span<const uint32_t> weights, double top_p, NucleusScratch& scratch);

class AnswerSampler {
 public:
  AnswerSampler(double top_p, double temperature, uint64_t seed);

  // Draws an id in [0, scores.size()) from the nucleus of the scores at the
  // sampler's temperature, with chances proportional to the kept weights.
  // Scores with nothing to draw (all of them -inf or not a number) give 0.
  // REQUIRES: scores is not empty.
  uint32_t draw(std::span<const float> scores);

 private:
  double next_unit();  // uniform in [0, 1)

  double top_p_;
  double temperature_;
  uint64_t state_;
  // Scratch reused between draws of one answer.
  std::vector<uint32_t> weights_;
  NucleusScratch scratch_;
};

// p 0.95, temperature 0.7, seed 42.
AnswerSampler new_answer_sampler();

}  // namespace qb
