#include "ai/answer_generation.h"

#include <span>

#include "ai/answer_sampler.h"
#include "ai/assistant_texts.h"
#include "ai/knowledge_answer.h"
#include "util/unicode_text.h"

namespace qb {

namespace {

std::string answer_from_knowledge(AiEngine& engine, std::string_view question) {
  return knowledge_answer(question, [&engine] { return current_model_info(engine); });
}

std::optional<uint32_t> find_stop_id(const Tokenizer& tokenizer) {
  for (auto text : kStopTokens) {
    if (auto id = tokenizer.token_to_id(text)) return id;
  }
  return std::nullopt;
}

}  // namespace

std::string build_answer_prompt(std::string_view question, const std::optional<json>& context) {
  std::string system(kSystemPrompt);
  if (context && !context->is_null()) {
    system += kContextHeading;
    system += context->dump(2, ' ', false, json::error_handler_t::replace);
    system += "\n\n";
  }
  std::string prompt = std::move(system);
  prompt += kUserTurn;
  prompt += question;
  prompt += kAssistantTurn;
  return prompt;
}

std::string decode_answer_ids(const Tokenizer& tokenizer, const std::vector<uint32_t>& ids) {
  if (auto whole = tokenizer.decode(ids, /*skip_special_tokens=*/true)) return *whole;
  // Keep what can be decoded, still decoding it in one piece.
  std::vector<uint32_t> decodable;
  for (uint32_t id : ids) {
    if (tokenizer.decode(std::span<const uint32_t>(&id, 1), true)) decodable.push_back(id);
  }
  auto rest = tokenizer.decode(decodable, true);
  return rest ? *rest : std::string();
}

Result<GeneratedAnswer> run_answer(LoadedModel& model, const std::string& prompt) {
  auto encoded = model.tokenizer.encode(prompt, /*add_special_tokens=*/true);
  if (!encoded) return Error(std::string(kTokenizationFailedText) + encoded.error_text());
  std::vector<uint32_t> tokens = std::move(*encoded);
  const auto stop_id = find_stop_id(model.tokenizer);

  AnswerSampler sampler = new_answer_sampler();
  struct RestWhenDone {
    ModelWeights& weights;
    ~RestWhenDone() { weights.rest(); }
  } rest_when_done{*model.weights};
  GeneratedAnswer answer;
  answer.prompt_tokens = tokens.size();
  std::vector<uint32_t> kept;
  const auto started = std::chrono::steady_clock::now();
  auto prompt_done = started;
  for (int step = 0; step < kAnswerTokenLimit; ++step) {
    // The prompt goes through the model once; after that only the newest
    // id is fed and the attention cache supplies the rest.
    const bool first = step == 0;
    const std::span<const uint32_t> window = first ? std::span<const uint32_t>(tokens)
                                                   : std::span<const uint32_t>(&tokens.back(), 1);
    const auto position = first ? 0u : static_cast<uint32_t>(tokens.size() - 1);
    auto scores = model.weights->run(window, position);
    if (!scores) return scores.error();
    const auto drawing = std::chrono::steady_clock::now();
    const uint32_t next = sampler.draw(*scores);
    answer.sampling_time += std::chrono::steady_clock::now() - drawing;
    if (first) prompt_done = std::chrono::steady_clock::now();
    tokens.push_back(next);
    answer.drawn.push_back(next);
    if (stop_id && next == *stop_id) break;
    kept.push_back(next);
  }

  answer.prompt_time = prompt_done - started;
  answer.generation_time = std::chrono::steady_clock::now() - prompt_done;

  const std::string text = decode_answer_ids(model.tokenizer, kept);
  const auto trimmed = trim_white_space(text);
  if (trimmed.empty()) return Error(std::string(kNoOutputText));
  answer.text = std::string(trimmed);
  return answer;
}

std::string generate_answer(AiEngine& engine, std::string_view question, const std::optional<json>& context) {
  if (!engine.ready.load()) return std::string(kStartingUpAnswer);
  if (!current_model_info(engine)) return answer_from_knowledge(engine, question);

  const std::string prompt = build_answer_prompt(question, context);
  auto generated = [&]() -> Result<GeneratedAnswer> {
    auto slot = engine.model.lock();
    if (!slot) abort_on_broken_lock();
    if (!**slot) return Error(std::string(kModelNotLoadedText));
    return run_answer(***slot, prompt);
  }();  // the model lock is released here, before any fallback
  if (generated) return std::move(generated->text);

  engine.console->err(std::string(kInferenceFailedLine) + generated.error_text());
  return answer_from_knowledge(engine, question);
}

}  // namespace qb
