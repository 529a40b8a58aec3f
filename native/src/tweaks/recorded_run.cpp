#include "tweaks/recorded_run.h"

#include "platform/end_request.h"
#include "platform/uuid_generator.h"
#include "tweaks/change_fault_hook.h"
#include "tweaks/history_journal.h"
#include "tweaks/row_stamp.h"

namespace qb {

namespace {

// With the change lock held no live process is between an entry and its
// row: what is pending was left by a process that ended, or by a change
// whose row could not be written. When it cannot be settled now, the
// entry waits for the next change or start, and the failure is answered.
Result<void> settle_left_pending(Database& db, const TweakWorkplace& place) {
  // A machine built without a registry (some tests) has nothing to settle.
  if (!place.machine.registry) return {};
  if (auto settled = settle_pending_changes(db, *place.machine.registry); !settled) {
    place.console.err("Failed to settle pending history: " + settled.error_text());
    return settled.error();
  }
  return {};
}

// Why a change may not be made while entries wait: which earlier changes
// lack their rows, and what the history answered.
Error earlier_change_unrecorded(Database& db, const Error& why) {
  std::string names;
  if (Result<std::vector<std::string>> pending = pending_change_names(db); pending) {
    for (const std::string& name : *pending) names += (names.empty() ? "" : ", ") + name;
  }
  return Error(std::string(kEarlierChangeUnrecorded) + (names.empty() ? "" : " (" + names + ")") +
               " cannot be written yet (" + why.text + "); no change is made until it is");
}

}  // namespace

Result<RecordedRun> RecordedRun::open(const TweakWorkplace& place) {
  Result<ChangeLock::Held> changes = place.changes.take();
  if (!changes) return changes.error();
  auto guard = place.db.lock();
  if (!guard) return guard.error();
  // Settled first, an earlier change comes before this run's in the
  // history, as it did in the registry. One that cannot be settled is
  // judged later by the value it changed: a change made now would move
  // that value, and the earlier change could be dropped as one that never
  // happened.
  if (auto settled = settle_left_pending(**guard, place); !settled) {
    return earlier_change_unrecorded(**guard, settled.error());
  }
  return RecordedRun(std::move(*changes), std::move(*guard), place.machine, place.console);
}

void settle_left_pending_now(const TweakWorkplace& place) {
  std::optional<ChangeLock::Held> changes = place.changes.try_take();
  if (!changes) return;
  auto guard = place.db.lock();
  if (!guard) return;
  (void)settle_left_pending(**guard, place);
}

RecordedStep RecordedRun::change(const TweakDefinition& tweak, HistoryKind kind, const RecordedWork& work,
                                 std::string_view undoes) {
  if (failure_) return RecordedStep{false, *failure_, {}};
  // None starts once the program was asked to close, so the rest of a run
  // is left undone rather than cut; the one under way is named to a
  // session asked to end.
  const std::optional<UncutWork> under_way = begin_uncut_work(std::string(tweak.name));
  if (!under_way) {
    failure_ = Error(end_refusal_text());
    return RecordedStep{false, *failure_, {}};
  }
  RecordedStep step{false, Error("not tried"), {}};
  Database& db = *guard_;
  const HistoryRow row{machine_->uuids->new_uuid_v4(), unix_seconds_now(*machine_->clock), kind, std::string(undoes)};
  std::optional<PendingChange> pending;
  step.outcome = work([&](const std::string& previous, const std::string& target) -> Result<void> {
    PendingChange change = pending_change(tweak, kind, row, previous, target);
    if (auto recorded = record_pending_change(db, change); !recorded) {
      return Error(std::string(kHistoryUnavailable) + " (" + recorded.error_text() + ")");
    }
    pending = std::move(change);
    reached_change_fault_point(ChangeFaultPoint::Pending);
    return {};
  });
  if (!pending) {
    // The value already was the target: nothing was written, and a row of
    // it would record a change of nothing.
    if (step.outcome) {
      step.tried = true;
      return step;
    }
    // The history could not say what was about to change, so nothing was
    // written; later changes would meet the same history.
    failure_ = step.outcome.error();
    return step;
  }
  step.tried = true;
  if (step.outcome) reached_change_fault_point(ChangeFaultPoint::Written);
  // Whatever the write did, it was a change tried on the machine: one that
  // did not hold is a failure and keeps its row even when the value reads
  // as before.
  const HistoryEntry entry = history_entry(*machine_->registry, tweak, step.outcome, kind);
  if (Result<void> completed = complete_pending_change(db, *pending, entry); !completed) {
    // The row is missing until the entry is settled, and the answer says so.
    console_->err("Failed to record history: " + completed.error_text());
    step.unrecorded = completed.error();
    // The later changes of the run are not made: the history that could not
    // take this one would not take theirs.
    failure_ = Error(std::string(kHistoryUnavailable) + " (" + completed.error_text() + ")");
  }
  return step;
}

Result<TweakOutcome> single_change_result(RecordedStep step) {
  if (!step.tried || !step.outcome) return std::move(step.outcome);
  if (!step.unrecorded) return std::move(step.outcome);
  if (step.changed()) return Error(std::string(kChangeUnrecorded) + ": " + step.unrecorded->text);
  const std::string& value = step.outcome->new_value;
  return Error("Nothing was changed (the value is still " + (value == kNotSet ? std::string("not set") : value) +
               "), but its history could not be written: " + step.unrecorded->text);
}

}  // namespace qb
