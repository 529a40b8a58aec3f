#include "tweaks/tweak_snapshot.h"

#include <optional>

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "util/json_reader.h"

namespace qb {
namespace {

std::string string_member_or(const json& element, const char* key, std::string_view fallback) {
  if (element.is_object()) {
    auto it = element.find(key);
    if (it != element.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(fallback);
}

// Writes one recorded value back, read before and after. A write that took
// counts as restored: what is read back only shows in the history row.
Result<TweakOutcome> put_back_value(Registry& registry, const TweakDefinition& tweak, const std::string& value,
                                    const BeforeWrite& before_write) {
  Result<TweakOutcome> outcome = write_tweak_value(registry, tweak, value, before_write);
  if (outcome) outcome->success = true;
  return outcome;
}

// Puts one recorded value back.
Result<TweakOutcome> restore_item(Registry& registry, const TweakDefinition& tweak, const std::string& value,
                                  const BeforeWrite& before_write) {
  return value == kNotSet ? restore_tweak_value(registry, tweak, before_write)
                          : put_back_value(registry, tweak, value, before_write);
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
  const json parsed = parsed_text ? std::move(*parsed_text) : json();
  std::vector<TweakSnapshotItem> items;
  if (!parsed.is_array()) return items;
  for (const json& element : parsed) {
    items.push_back({string_member_or(element, "id", ""), string_member_or(element, "value", kNotSet)});
  }
  return items;
}

SnapshotRestoreCounts restore_tweak_snapshot(Registry& registry,
                                             const std::vector<TweakSnapshotItem>& items, RecordedRun* run) {
  SnapshotRestoreCounts counts;
  for (const TweakSnapshotItem& item : items) {
    std::optional<TweakDefinition> tweak = find_tweak(item.id);
    if (!tweak) continue;
    const auto work = [&](const BeforeWrite& before_write) {
      return restore_item(registry, *tweak, item.value, before_write);
    };
    Result<TweakOutcome> outcome = Error("not tried");
    if (run) {
      RecordedStep step = run->change(*tweak, HistoryKind::Restored, work, RowFor::ChangeOrFailure);
      if (!step.tried) {
        ++counts.not_tried;
        counts.history_failure = step.outcome.error_text();
        continue;
      }
      if (step.unrecorded) {
        counts.unrecorded.emplace_back(tweak->name);
        counts.unrecorded_failure = step.unrecorded->text;
      }
      outcome = std::move(step.outcome);
    } else {
      outcome = work({});
    }
    if (outcome && outcome->success) {
      ++counts.restored;
    } else {
      ++counts.failed;
    }
  }
  return counts;
}

std::string snapshot_restore_message(const SnapshotRestoreCounts& counts) {
  std::string message =
      std::to_string(counts.restored) + " tweaks restored, " + std::to_string(counts.failed) + " failed";
  if (!counts.unrecorded.empty()) message += unrecorded_changes_text(counts.unrecorded, counts.unrecorded_failure);
  if (counts.not_tried > 0) {
    message += "; " + std::to_string(counts.not_tried) + " not tried (" + counts.history_failure + ")";
  }
  return message;
}

}  // namespace qb
