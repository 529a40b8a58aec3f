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

class AnswerSampler {
 public:
  AnswerSampler(double top_p, double temperature, uint64_t seed);

  // Draws an id in [0, scores.size()). Walking from the most probable down,
  // a token is kept while the probability kept before it is below top_p;
  // the draw is proportional to the kept probabilities.
  // REQUIRES: scores is not empty.
  uint32_t draw(std::span<const float> scores);

 private:
  double next_unit();  // uniform in [0, 1)

  double top_p_;
  double temperature_;
  uint64_t state_;
  // Scratch reused between draws of one answer.
  std::vector<float> probabilities_;  // not normalised
  std::vector<uint8_t> bucket_of_;
  std::vector<double> bucket_sum_;
  std::vector<uint32_t> kept_;  // ids kept, the draw walks them in order
  std::vector<uint32_t> edge_;  // ids of the group the cut-off falls in
};

// p 0.95, temperature 0.7, seed 42.
AnswerSampler new_answer_sampler();

}  // namespace qb
