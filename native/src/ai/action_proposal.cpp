#include "ai/action_proposal.h"

namespace qb {
namespace {

ordered_json optional_text(const std::optional<std::string>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

}  // namespace

ordered_json to_json(const AIActionProposal& p) {
  ordered_json out = ordered_json::object();
  out["id"] = p.id;
  out["actionType"] = p.action_type;
  out["title"] = p.title;
  out["description"] = p.description;
  out["riskLevel"] = p.risk_level;
  out["requiresAdmin"] = p.requires_admin;
  out["tweakId"] = optional_text(p.tweak_id);
  out["cleanupCategory"] = optional_text(p.cleanup_category);
  out["settingsPage"] = optional_text(p.settings_page);
  out["estimatedImpact"] = p.estimated_impact;
  return out;
}

ordered_json to_json(const AIAnalysisResponse& r) {
  ordered_json proposals = ordered_json::array();
  for (const AIActionProposal& p : r.proposals) proposals.push_back(to_json(p));
  ordered_json out = ordered_json::object();
  out["summary"] = r.summary;
  out["proposals"] = std::move(proposals);
  out["confidence"] = float_to_json(r.confidence);
  return out;
}

}  // namespace qb
