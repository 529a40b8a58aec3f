#include "tweaks/profile_tweaks.h"

#include <optional>

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "util/json_reader.h"

namespace qb {

std::string tweak_ids_text(const std::vector<std::string>& ids) {
  return to_json_text(json(ids));
}

std::vector<std::string> parse_tweak_ids(std::string_view text) {
  // A stored text that is not JSON, or nests too deep, holds no items.
  auto parsed_text = parse_json(text);
  const json parsed = parsed_text ? std::move(*parsed_text) : json();
  std::vector<std::string> ids;
  if (!parsed.is_array()) return ids;
  for (const json& element : parsed) {
    if (!element.is_string()) return {};
    ids.push_back(element.get<std::string>());
  }
  return ids;
}

ProfileApplyCounts apply_tweak_ids(Registry& registry, const std::vector<std::string>& ids,
                                   std::vector<HistoryEntry>* changes) {
  ProfileApplyCounts counts;
  for (const std::string& id : ids) {
    std::optional<TweakDefinition> tweak = find_tweak(id);
    if (!tweak) continue;
    Result<TweakOutcome> outcome = apply_registry_tweak(registry, *tweak);
    if (outcome && outcome->success) {
      ++counts.applied;
    } else {
      ++counts.failed;
    }
    if (changes) {
      changes->push_back(history_entry(registry, *tweak, outcome, HistoryKind::Applied));
    }
  }
  return counts;
}

}  // namespace qb
