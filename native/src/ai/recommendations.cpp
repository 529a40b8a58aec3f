#include "ai/recommendations.h"

#include "ai/recommendation_texts.h"

namespace qb {
namespace {

AIRecommendation recommendation_for(const TweakDefinition& tweak) {
  AIRecommendation r;
  r.id = std::string("tweak-").append(tweak.id);
  r.type = kTweakRecommendationType;
  r.title = std::string(tweak.name);
  r.description = std::string(tweak.expected_benefit);
  r.priority = kTweakRecommendationPriority;
  r.tweak_id = std::string(tweak.id);
  return r;
}

AIRecommendation maintenance_recommendation() {
  AIRecommendation r;
  r.id = kMaintenanceId;
  r.type = kMaintenanceType;
  r.title = kMaintenanceTitle;
  r.description = kMaintenanceDescription;
  r.priority = kMaintenancePriority;
  return r;
}

}  // namespace

std::vector<AIRecommendation> build_recommendations(const TweakCatalogSource& catalog,
                                                    const TweakAppliedTest& is_applied) {
  std::vector<AIRecommendation> list;
  const std::vector<TweakDefinition> tweaks = catalog ? catalog() : std::vector<TweakDefinition>{};
  for (const TweakDefinition& tweak : tweaks) {
    if (list.size() >= kMaxRecommendations) break;
    // The risk test comes first so that medium and high entries cost no
    // registry read.
    if (tweak.risk_rating != kRecommendedRisk) continue;
    if (is_applied && is_applied(tweak)) continue;
    list.push_back(recommendation_for(tweak));
  }
  if (list.empty()) list.push_back(maintenance_recommendation());
  return list;
}

}  // namespace qb
