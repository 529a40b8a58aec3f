#pragma once
// The assistant's proposed actions and the analysis reply that carries them.
// Both are fixed records: they serialise with their keys in declared order,
// and a field without a value is written as null, never left out, because the
// assistant page tells the kind of action by which target is non-null.
#include <optional>
#include <string>
#include <vector>

#include "util/json_record.h"

namespace qb {

struct AIActionProposal {
  std::string id;
  std::string action_type;
  std::string title;
  std::string description;
  std::string risk_level;
  bool requires_admin = false;
  // At most one of the three targets is set.
  std::optional<std::string> tweak_id;
  std::optional<std::string> cleanup_category;
  std::optional<std::string> settings_page;
  std::string estimated_impact;
  // Said before the user confirms an action Quillbright cannot undo (a
  // cleanup, a DNS change): what is lost and why. Null when the history
  // records the change and Restore Centre can roll it back, or when the
  // action changes nothing.
  std::optional<std::string> cannot_undo;

  bool operator==(const AIActionProposal&) const = default;
};

struct AIAnalysisResponse {
  std::string summary;
  std::vector<AIActionProposal> proposals;
  float confidence = 0.5f;
};

template <class Visit>
void each_field(const AIActionProposal& r, Visit&& field) {
  field("id", r.id);
  field("actionType", r.action_type);
  field("title", r.title);
  field("description", r.description);
  field("riskLevel", r.risk_level);
  field("requiresAdmin", r.requires_admin);
  field("tweakId", r.tweak_id);
  field("cleanupCategory", r.cleanup_category);
  field("settingsPage", r.settings_page);
  field("estimatedImpact", r.estimated_impact);
  field("cannotUndo", r.cannot_undo);
}

template <class Visit>
void each_field(const AIAnalysisResponse& r, Visit&& field) {
  field("summary", r.summary);
  field("proposals", r.proposals);
  field("confidence", r.confidence);
}

}  // namespace qb
