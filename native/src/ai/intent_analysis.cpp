#include "ai/intent_analysis.h"

#include <algorithm>

#include "ai/catalog_search.h"
#include "ai/fixed_proposals.h"
#include "tweaks/tweak_catalog.h"
#include "util/unicode_text.h"
#include "util/text.h"

namespace qb {
namespace {

constexpr uint64_t kBytesPerGib = 1073741824ULL;
// Machines with this much memory or more are not offered page-file tuning.
constexpr uint64_t kPageFileAdviceLimit = 16 * kBytesPerGib;
constexpr std::size_t kMaxProposals = 6;
constexpr float kConfidenceWithProposals = 0.85f;
constexpr float kConfidenceKnowledgeOnly = 0.5f;

bool any_keyword_in(std::string_view lower, const FixedList<std::string_view, 8>& keywords) {
  return std::any_of(keywords.begin(), keywords.end(),
                     [&](std::string_view k) { return contains(lower, k); });
}

bool row_applies(RowCondition condition, const HardwareHints& hints) {
  switch (condition) {
    case RowCondition::always:
      return true;
    case RowCondition::nvidia_gpu:
      return hints.nvidia_gpu;
    case RowCondition::memory_below_16_gib:
      return hints.memory_total > 0 && hints.memory_total < kPageFileAdviceLimit;
  }
  return false;
}

std::string virtual_memory_description(uint64_t memory_total) {
  std::string text(kVirtualMemoryBeforeGib);
  text += std::to_string(memory_total / kBytesPerGib);
  text += kVirtualMemoryAfterGib;
  return text;
}

AIActionProposal proposal_from_row(int number, const HardwareHints& hints) {
  const FixedProposalRow& row = kFixedProposalRows.at(static_cast<std::size_t>(number - 1));
  AIActionProposal p;
  p.id = row.id;
  p.action_type = row.action_type;
  p.title = row.title;
  p.description = number == kVirtualMemoryRow ? virtual_memory_description(hints.memory_total)
                                              : std::string(row.description);
  p.risk_level = row.risk_level;
  p.requires_admin = row.requires_admin;
  // What applying a catalogue tweak risks and needs is the catalogue's to
  // say: the card's "Admin required" and the page's risk question read it.
  if (row.target == ProposalTarget::tweak) {
    if (const std::optional<TweakDefinition> tweak = find_tweak(row.target_value)) {
      p.risk_level = tweak->risk_rating;
      p.requires_admin = tweak->requires_admin;
    }
  }
  const std::string target(row.target_value);
  switch (row.target) {
    case ProposalTarget::none: break;
    case ProposalTarget::tweak: p.tweak_id = target; break;
    case ProposalTarget::cleanup: p.cleanup_category = target; break;
    case ProposalTarget::page: p.settings_page = target; break;
  }
  p.estimated_impact = row.estimated_impact;
  if (!row.cannot_undo.empty()) p.cannot_undo = std::string(row.cannot_undo);
  return p;
}

std::string found_actions_summary(std::size_t count, std::string_view question) {
  std::string text(kFoundActionsBeforeCount);
  text += std::to_string(count);
  // "1 action", not "1 actions".
  text += count == 1 ? kFoundOneActionBeforeQuestion : kFoundActionsBeforeQuestion;
  text += question;
  text += kFoundActionsAfterQuestion;
  return text;
}

}  // namespace

HardwareHints read_hardware_hints(const json& context) {
  HardwareHints hints;
  hints.gpu_name = kUnknownGpuName;
  if (context.is_object()) {
    const auto gpu = context.find("gpu");
    if (gpu != context.end() && gpu->is_string()) hints.gpu_name = gpu->get<std::string>();
    // A parsed non-negative integer is stored unsigned; one built in code may
    // be signed. A number with a fraction or exponent is never a byte count.
    const auto ram = context.find("ramTotal");
    if (ram != context.end()) {
      if (ram->is_number_unsigned()) {
        hints.memory_total = ram->get<uint64_t>();
      } else if (ram->is_number_integer() && ram->get<int64_t>() >= 0) {
        hints.memory_total = static_cast<uint64_t>(ram->get<int64_t>());
      }
    }
  }
  const std::string gpu_lower = to_lower_full(hints.gpu_name);
  hints.nvidia_gpu = std::any_of(kNvidiaNameMarks.begin(), kNvidiaNameMarks.end(),
                                 [&](std::string_view mark) { return contains(gpu_lower, mark); });
  return hints;
}

std::vector<AIActionProposal> collect_fixed_proposals(std::string_view lower,
                                                      const HardwareHints& hints) {
  std::vector<AIActionProposal> proposals;
  for (const KeywordGroup& group : kKeywordGroups) {
    if (!any_keyword_in(lower, group.keywords)) continue;
    for (const GroupRow& row : group.rows) {
      if (row_applies(row.condition, hints)) proposals.push_back(proposal_from_row(row.row, hints));
    }
  }
  return proposals;
}

AIAnalysisResponse build_knowledge_proposals(std::string_view question, const json& context,
                                             const TweakCatalogSource& catalog,
                                             const ModelPathLookup& model_path) {
  const std::string lower = to_lower_full(question);
  const HardwareHints hints = read_hardware_hints(context);
  std::vector<AIActionProposal> proposals = collect_fixed_proposals(lower, hints);
  if (proposals.empty()) proposals = search_tweak_catalog(question, catalog);

  AIAnalysisResponse response;
  if (proposals.empty()) {
    response.summary = knowledge_answer(question, model_path);
    response.confidence = kConfidenceKnowledgeOnly;
    return response;
  }
  if (proposals.size() > kMaxProposals) proposals.resize(kMaxProposals);
  response.summary = found_actions_summary(proposals.size(), question);
  response.proposals = std::move(proposals);
  response.confidence = kConfidenceWithProposals;
  return response;
}

}  // namespace qb
