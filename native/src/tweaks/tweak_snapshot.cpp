/*
 * Converts between the current registry values of the catalogue tweaks and a stored JSON snapshot,
 * and restores one. take_tweak_snapshot reads each catalogue tweak in catalogue order,
 * tweak_snapshot_text serialises with ordered_json so "id" precedes "value", and
 * parse_tweak_snapshot reads the text back leniently. restore_tweak_snapshot turns every item into
 * a put-back entry of run_tweak_list; since each carries a value, none is treated as an apply.
 */
#include "tweaks/tweak_snapshot.h"

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "util/json_reader.h"

namespace qb {
namespace {

// A non-object element, or a missing or non-string member, gives the fallback: {"id":5} yields the
// fallback id.
std::string string_member_or(const json& element, const char* key, std::string_view fallback) {
  if (element.is_object()) {
    auto it = element.find(key);
    if (it != element.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(fallback);
}

}  // namespace

std::vector<TweakSnapshotItem> take_tweak_snapshot(Registry& registry) {
  std::vector<TweakSnapshotItem> items;
  for (const TweakDefinition& tweak : registry_tweak_catalog()) {
    items.push_back({std::string(tweak.id), read_tweak_value(registry, tweak)});
  }
  return items;
}

std::string tweak_snapshot_text(const std::vector<TweakSnapshotItem>& items) {
  ordered_json array = ordered_json::array();
  for (const TweakSnapshotItem& item : items) {
    array.push_back(ordered_json{{"id", item.id}, {"value", item.value}});
  }
  return to_json_text(array);
}

std::vector<TweakSnapshotItem> parse_tweak_snapshot(std::string_view text) {
  // A stored text that is not JSON, or nests too deep, holds no items.
  auto parsed_text = parse_json(text);
  // A failed parse leaves a null json, which the is_array check below turns into no items.
  const json parsed = parsed_text ? std::move(*parsed_text) : json();
  std::vector<TweakSnapshotItem> items;
  if (!parsed.is_array()) return items;
  for (const json& element : parsed) {
    items.push_back({string_member_or(element, "id", ""), string_member_or(element, "value", kNotSet)});
  }
  return items;
}

SnapshotRestoreCounts restore_tweak_snapshot(Registry& registry, bool elevated,
                                             const std::vector<TweakSnapshotItem>& items, RecordedRun* run) {
  std::vector<TweakRunItem> run_items;
  run_items.reserve(items.size());
  for (const TweakSnapshotItem& item : items) run_items.push_back({item.id, item.value});
  return SnapshotRestoreCounts{count_tweak_run(run_tweak_list(registry, elevated, run_items, HistoryKind::Restored, run))};
}

std::string snapshot_restore_message(const SnapshotRestoreCounts& counts) {
  return tweak_run_message(counts, "restored");
}

}  // namespace qb
