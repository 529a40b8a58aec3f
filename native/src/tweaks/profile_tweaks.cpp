/*
 * Turns a profile's tweak ids into stored JSON text and back, and applies the list as one batch
 * through run_tweak_list, whose counts become the profile's reply message.
 */
#include "tweaks/profile_tweaks.h"

#include "util/json_reader.h"

namespace qb {

std::string tweak_ids_text(const std::vector<std::string>& ids) {
  return to_json_text(json(ids));
}

std::vector<std::string> parse_tweak_ids(std::string_view text) {
  // A stored text that is not JSON, or nests too deep, holds no items.
  auto parsed_text = parse_json(text);
  // A failed parse becomes a null json, which is not an array, so it reads as an empty list.
  const json parsed = parsed_text ? std::move(*parsed_text) : json();
  std::vector<std::string> ids;
  if (!parsed.is_array()) return ids;
  for (const json& element : parsed) {
    // One non-string element empties the whole list rather than being skipped.
    if (!element.is_string()) return {};
    ids.push_back(element.get<std::string>());
  }
  return ids;
}

ProfileApplyCounts apply_tweak_ids(Registry& registry, bool elevated, const std::vector<std::string>& ids,
                                   RecordedRun* run) {
  std::vector<TweakRunItem> items;
  items.reserve(ids.size());
  for (const std::string& id : ids) items.push_back({id, std::nullopt});
  // With a null `run`, the same batch runs without recording.
  return ProfileApplyCounts{count_tweak_run(run_tweak_list(registry, elevated, items, HistoryKind::Applied, run))};
}

std::string profile_apply_message(const ProfileApplyCounts& counts) { return tweak_run_message(counts, "applied"); }

}  // namespace qb
