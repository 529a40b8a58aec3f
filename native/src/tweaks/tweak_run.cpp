/*
 * Plans and carries out a list of tweak writes, then turns the result into counts and a message.
 * plan_run groups the entries by the registry value they touch, picks one kept entry per value and
 * classifies every entry. run_tweak_list then writes only the entries planned as Send, in item
 * order, through the RecordedRun when one is given, and settles the rest from the plan. Applies
 * are judged only after every write, by reading the value again. count_tweak_run folds the
 * per-entry results into counts and names, and tweak_run_message renders those.
 */
#include "tweaks/tweak_run.h"

#include <map>

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "util/text.h"

namespace qb {
namespace {

// A value of the registry as a key: names are compared without regard to
// case, as Windows does.
std::string value_key(const TweakDefinition& tweak) {
  // For example, path "HKCU\Software\X" and value name "Dark" give "hkcu\software\x\dark", so two
  // tweaks that differ only in letter case share one key and are planned as one value.
  return ascii_lower(std::string(tweak.registry_path) + '\\' + std::string(tweak.registry_value_name));
}

// Unknown is never reassigned for an id the catalogue lacks, because the planning loop skips such
// entries before grouping.
enum class PlannedAs { Unknown, LeftOut, Follows, NeedsAdmin, InPlace, Send };

struct PlannedEntry {
  std::optional<TweakDefinition> tweak;
  std::string target;  // what the entry writes; kNotSet for a removal
  PlannedAs as = PlannedAs::Unknown;
  // Stays 0 for the other cases, so it is only read for LeftOut and Follows entries.
  size_t other = 0;  // LeftOut: the kept entry; Follows: the entry written for it
};

// No value gives the recommended value, an apply. kNotSet gives the tweak's original_value, which
// the plan and the read-backs compare against. Any other value is taken as given.
std::string target_of(const TweakDefinition& tweak, const TweakRunItem& item) {
  if (!item.value) return std::string(tweak.recommended_value);
  return *item.value == kNotSet ? std::string(tweak.original_value) : *item.value;
}

std::vector<PlannedEntry> plan_run(Registry& registry, bool elevated, const std::vector<TweakRunItem>& items) {
  std::vector<PlannedEntry> planned(items.size());
  // std::map iterates in sorted key order, so `order` lets the second pass walk the groups in the
  // order their first entry appeared; each group's indices are ascending.
  std::map<std::string, std::vector<size_t>> by_value;
  std::vector<std::string> order;  // values in the order first met
  for (size_t i = 0; i < items.size(); ++i) {
    planned[i].tweak = find_tweak(items[i].id);
    if (!planned[i].tweak) continue;
    planned[i].target = target_of(*planned[i].tweak, items[i]);
    // `fresh` is true only for the first entry on a value, so each key enters `order` once.
    auto [it, fresh] = by_value.try_emplace(value_key(*planned[i].tweak));
    if (fresh) order.push_back(it->first);
    it->second.push_back(i);
  }
  for (const std::string& key : order) {
    const std::vector<size_t>& members = by_value.at(key);
    // Defaults to the first member and moves to the first whose target differs from its
    // original_value. For example, members 2 (target equals original) and 5 (target "1") keep 5,
    // and 2 becomes LeftOut unless its target is also "1".
    size_t kept = members.front();
    for (size_t i : members) {
      if (planned[i].target != planned[i].tweak->original_value) {
        kept = i;
        break;
      }
    }
    for (size_t i : members) {
      if (i == kept) continue;
      // Targets are compared as exact strings: an equal target shares the kept entry's write and
      // result, while any other target is dropped.
      planned[i].as = planned[i].target == planned[kept].target ? PlannedAs::Follows : PlannedAs::LeftOut;
      planned[i].other = kept;
    }
    PlannedEntry& k = planned[kept];
    // Rights are checked before any read, so an entry needing administrator rights is NeedsAdmin
    // even when the registry already holds its target.
    if (!elevated && k.tweak->requires_admin) {
      k.as = PlannedAs::NeedsAdmin;
    } else if (read_tweak_value(registry, *k.tweak) == k.target) {
      k.as = PlannedAs::InPlace;
    } else {
      k.as = PlannedAs::Send;
    }
  }
  return planned;
}

// Puts one recorded value back: the Windows default for kNotSet, else the
// text as recorded. A write that took counts: what is read back only shows
// in the history row.
Result<TweakOutcome> put_back(Registry& registry, const TweakDefinition& tweak, const std::string& value,
                              const BeforeWrite& before_write) {
  if (value == kNotSet) return restore_tweak_value(registry, tweak, before_write);
  Result<TweakOutcome> outcome = write_tweak_value(registry, tweak, value, before_write);
  if (outcome) outcome->success = true;
  return outcome;
}

}  // namespace

TweakRunReport run_tweak_list(Registry& registry, bool elevated, const std::vector<TweakRunItem>& items,
                              HistoryKind kind, RecordedRun* run) {
  const std::vector<PlannedEntry> planned = plan_run(registry, elevated, items);
  TweakRunReport report;
  std::vector<RunEntryResult> results(items.size(), RunEntryResult::Unknown);
  std::vector<bool> unrecorded(items.size(), false);
  std::vector<size_t> applies;  // sent applies, judged by what holds at the end
  for (size_t i = 0; i < items.size(); ++i) {
    const PlannedEntry& p = planned[i];
    // Only Send entries go on to the write below; every other case takes its result straight from
    // the plan.
    switch (p.as) {
      case PlannedAs::Unknown: results[i] = RunEntryResult::Unknown; continue;
      case PlannedAs::LeftOut: results[i] = RunEntryResult::LeftOut; continue;
      case PlannedAs::NeedsAdmin: results[i] = RunEntryResult::NeedsAdmin; continue;
      case PlannedAs::InPlace: results[i] = RunEntryResult::InPlace; continue;
      case PlannedAs::Follows: continue;  // settled with the entry it follows
      case PlannedAs::Send: break;
    }
    const TweakDefinition& tweak = *p.tweak;
    // Entries with a value are put back, and entries without one are applied. The recorder
    // receives this callable so that it can wrap the write with its own before_write step.
    const auto work = [&](const BeforeWrite& before_write) {
      return items[i].value ? put_back(registry, tweak, *items[i].value, before_write)
                            : apply_registry_tweak(registry, tweak, before_write);
    };
    Result<TweakOutcome> outcome = Error("not tried");
    if (run) {
      RecordedStep step = run->change(tweak, kind, work);
      // The recorder did not attempt this write: the entry becomes NotTried, and the report keeps
      // the latest history failure text.
      if (!step.tried) {
        results[i] = RunEntryResult::NotTried;
        report.history_failure = step.outcome.error_text();
        continue;
      }
      // The write happened but its row did not; the outcome still counts, and only the latest
      // failure text is kept.
      if (step.unrecorded) report.unrecorded_failure = step.unrecorded->text;
      unrecorded[i] = step.unrecorded.has_value();
      outcome = std::move(step.outcome);
    } else {
      // Without a recorder the write runs directly with an empty before_write.
      outcome = work({});
    }
    if (!outcome) {
      results[i] = RunEntryResult::Failed;
    } else if (was_already_at_target(*outcome)) {
      results[i] = RunEntryResult::InPlace;
    } else if (items[i].value) {
      // Put-backs are judged at once by the outcome's success, not by a read-back.
      results[i] = outcome->success ? RunEntryResult::Applied : RunEntryResult::Failed;
    } else {
      applies.push_back(i);
    }
  }
  // The value an apply wrote is judged once the whole run has written: it
  // counts when it still holds.
  for (size_t i : applies) {
    // Read after all writes: an apply counts as Applied only when the value still equals its
    // target.
    const bool holds = read_tweak_value(registry, *planned[i].tweak) == planned[i].target;
    results[i] = holds ? RunEntryResult::Applied : RunEntryResult::Failed;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const PlannedEntry& p = planned[i];
    // A Follows entry copies only the kept entry's result; its unrecorded flag stays false, so
    // only the kept entry is named as lacking a row.
    if (p.as == PlannedAs::Follows) results[i] = results[p.other];
    // An unknown id has no catalogue entry, so its id stands in as the name.
    TweakRunEntry entry{items[i].id, p.tweak ? std::string(p.tweak->name) : items[i].id, results[i], {},
                        unrecorded[i]};
    if (p.as == PlannedAs::LeftOut) entry.kept_name = std::string(planned[p.other].tweak->name);
    report.entries.push_back(std::move(entry));
  }
  return report;
}

TweakRunCounts count_tweak_run(const TweakRunReport& report) {
  TweakRunCounts c;
  c.history_failure = report.history_failure;
  c.unrecorded_failure = report.unrecorded_failure;
  // Each entry adds exactly one to the count of its result.
  for (const TweakRunEntry& e : report.entries) {
    if (e.unrecorded) c.unrecorded_names.push_back(e.name);
    switch (e.result) {
      case RunEntryResult::Applied: ++c.applied; break;
      case RunEntryResult::InPlace: ++c.in_place; break;
      case RunEntryResult::Unknown: ++c.unknown; break;
      case RunEntryResult::LeftOut:
        ++c.left_out;
        c.left_out_names.push_back(e.name + " (kept " + e.kept_name + ")");
        break;
      case RunEntryResult::NeedsAdmin:
        ++c.needs_admin;
        c.needs_admin_names.push_back(e.name);
        break;
      case RunEntryResult::Failed: ++c.failed; break;
      case RunEntryResult::NotTried:
        ++c.not_tried;
        c.not_tried_names.push_back(e.name);
        break;
    }
  }
  return c;
}

namespace {

// Joins with ", "; an empty list gives the empty string.
std::string names_joined(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

std::string tweak_run_message(const TweakRunCounts& c, const char* verb) {
  // Always starts with both counts, even when zero: applied 3, failed 0 and verb "restored" give
  // "3 tweaks restored, 0 failed".
  std::string message = std::to_string(c.applied) + " tweaks " + verb + ", " + std::to_string(c.failed) + " failed";
  if (c.in_place > 0) message += "; " + std::to_string(c.in_place) + " already in place";
  if (c.unknown > 0) message += "; " + std::to_string(c.unknown) + " not available in this version";
  if (c.left_out > 0) message += "; left out, as they write the same value: " + names_joined(c.left_out_names);
  if (c.needs_admin > 0) message += "; left out, as they need administrator rights: " + names_joined(c.needs_admin_names);
  // Keyed on the names list rather than a count, since unrecorded has no counter of its own.
  if (!c.unrecorded_names.empty()) {
    message += "; the history row of " + names_joined(c.unrecorded_names) + " could not be written (" +
               c.unrecorded_failure + ")";
  }
  if (c.not_tried > 0) message += "; not tried: " + names_joined(c.not_tried_names) + " (" + c.history_failure + ")";
  return message;
}

}  // namespace qb
