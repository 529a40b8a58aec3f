#pragma once
// Tweaks worth applying now: the first unapplied low-risk tweaks of the
// catalogue, or one maintenance suggestion when none is left.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ai/tweak_sources.h"
#include "util/json_record.h"

namespace qb {

struct AIRecommendation {
  std::string id;
  std::string type;
  std::string title;
  std::string description;
  std::string priority;
  std::optional<std::string> tweak_id;  // the key is left out when absent

  bool operator==(const AIRecommendation&) const = default;
};

inline constexpr std::size_t kMaxRecommendations = 5;

// Builds the catalogue once and tests only low-risk entries, in catalogue
// order, stopping at the fifth recommendation so later entries cost no
// registry read. Never empty.
std::vector<AIRecommendation> build_recommendations(const TweakCatalogSource& catalog,
                                                    const TweakAppliedTest& is_applied);

// Keys ascending, as recommendations have always been written.
template <class Visit>
void each_field(const AIRecommendation& r, Visit&& field) {
  field("description", r.description);
  field("id", r.id);
  field("priority", r.priority);
  field("title", r.title);
  field("tweakId", r.tweak_id, omit_when_absent);
  field("type", r.type);
}

}  // namespace qb
