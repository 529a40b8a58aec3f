#pragma once
// Answers to free-text questions: with the loaded model when there is one,
// otherwise (and whenever generation fails) with the knowledge mode.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_engine.h"
#include "util/json_text.h"
#include "util/result.h"

namespace qb {

// The system text (with the context block when a context is given), the
// question and the turn markers.
std::string build_answer_prompt(std::string_view question, const std::optional<json>& context);

struct GeneratedAnswer {
  std::string text;            // trimmed, never empty
  std::vector<uint32_t> drawn; // every sampled id, the stop id included
  size_t prompt_tokens = 0;
  // Wall time of the prompt's run with its first draw, and of every later
  // step with its draw; for the benchmark's figures.
  std::chrono::nanoseconds prompt_time{0};
  std::chrono::nanoseconds generation_time{0};
  // The sampler's share of both, over every draw.
  std::chrono::nanoseconds sampling_time{0};
};

// Encodes `prompt`, runs the model token by token for at most 384 tokens
// until the stop id, and decodes the drawn ids (stop id left out) together,
// so SentencePiece word starts and multi-byte characters split over
// several tokens come out whole. The caller holds the model lock.
Result<GeneratedAnswer> run_answer(LoadedModel& model, const std::string& prompt);

// The text of `ids` through the tokenizer's decoder, special tokens
// dropped. An id the tokenizer cannot decode adds nothing.
std::string decode_answer_ids(const Tokenizer& tokenizer, const std::vector<uint32_t>& ids);

// Never fails; a failed generation is written on standard error and
// answered from the knowledge mode. A broken slot lock aborts the calling
// work (throws).
std::string generate_answer(AiEngine& engine, std::string_view question, const std::optional<json>& context);

}  // namespace qb
