#include "tweaks/profile_tweaks.h"

#include <map>
#include <optional>

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "util/json_reader.h"
#include "util/text.h"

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

namespace {

// A value of the registry as a key: names are compared without regard to
// case, as Windows does.
std::string value_key(const TweakDefinition& tweak) {
  return ascii_lower(std::string(tweak.registry_path) + '\\' + std::string(tweak.registry_value_name));
}

struct PlannedTweak {
  TweakDefinition tweak;
  std::optional<std::string_view> left_out_for;  // the kept entry's name
};

// The catalogue entries of `ids` in order, each value written by one entry:
// the first that sets a state, else the first (a repeat of that entry
// stays).
std::vector<PlannedTweak> plan_run(const std::vector<std::string>& ids) {
  std::vector<PlannedTweak> planned;
  std::map<std::string, const TweakDefinition*> kept;  // by value, the entry that sets it
  for (const std::string& id : ids) {
    std::optional<TweakDefinition> tweak = find_tweak(id);
    if (tweak) planned.push_back({*tweak, std::nullopt});
  }
  for (const PlannedTweak& p : planned) {
    auto [it, fresh] = kept.emplace(value_key(p.tweak), &p.tweak);
    if (!fresh && is_reset(*it->second) && !is_reset(p.tweak)) it->second = &p.tweak;
  }
  for (PlannedTweak& p : planned) {
    const TweakDefinition& chosen = *kept.at(value_key(p.tweak));
    if (chosen.id != p.tweak.id) p.left_out_for = chosen.name;
  }
  return planned;
}

}  // namespace

ProfileApplyCounts apply_tweak_ids(Registry& registry, const std::vector<std::string>& ids, RecordedRun* run) {
  ProfileApplyCounts counts;
  std::vector<std::pair<const TweakDefinition*, bool>> tried;  // and whether its write was refused
  const std::vector<PlannedTweak> planned = plan_run(ids);
  for (const PlannedTweak& p : planned) {
    if (p.left_out_for) {
      counts.left_out.push_back({std::string(p.tweak.name), std::string(*p.left_out_for)});
      continue;
    }
    const auto work = [&](const BeforeWrite& before_write) {
      return apply_registry_tweak(registry, p.tweak, before_write);
    };
    if (!run) {
      tried.emplace_back(&p.tweak, !work({}));
      continue;
    }
    const RecordedStep step = run->change(p.tweak, HistoryKind::Applied, work);
    if (!step.tried) {
      counts.not_tried.emplace_back(p.tweak.name);
      counts.history_failure = step.outcome.error_text();
      continue;
    }
    if (step.unrecorded) {
      counts.unrecorded.emplace_back(p.tweak.name);
      counts.unrecorded_failure = step.unrecorded->text;
    }
    tried.emplace_back(&p.tweak, !step.outcome);
  }
  for (const auto& [tweak, refused] : tried) {
    if (!refused && is_tweak_applied(registry, *tweak)) {
      ++counts.applied;
    } else {
      ++counts.failed;
    }
  }
  return counts;
}

std::string profile_apply_message(const ProfileApplyCounts& counts) {
  std::string message =
      std::to_string(counts.applied) + " tweaks applied, " + std::to_string(counts.failed) + " failed";
  if (!counts.left_out.empty()) {
    message += "; left out, as they write the same value: ";
    for (size_t i = 0; i < counts.left_out.size(); ++i) {
      if (i > 0) message += ", ";
      message += counts.left_out[i].name + " (kept " + counts.left_out[i].kept_name + ")";
    }
  }
  if (!counts.unrecorded.empty()) message += unrecorded_changes_text(counts.unrecorded, counts.unrecorded_failure);
  if (!counts.not_tried.empty()) {
    message += "; not tried: ";
    for (size_t i = 0; i < counts.not_tried.size(); ++i) {
      if (i > 0) message += ", ";
      message += counts.not_tried[i];
    }
    message += " (" + counts.history_failure + ")";
  }
  return message;
}

}  // namespace qb
