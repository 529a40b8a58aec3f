#include "tweaks/recorded_run.h"

#include "platform/uuid_generator.h"
#include "tweaks/change_fault_hook.h"
#include "tweaks/history_journal.h"
#include "tweaks/row_stamp.h"

namespace qb {

Result<RecordedRun> RecordedRun::open(PoisonMutex<Database>& db, Machine& machine, Console& console) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  return RecordedRun(std::move(*guard), machine, console);
}

RecordedStep RecordedRun::change(const TweakDefinition& tweak, HistoryKind kind, const RecordedWork& work,
                                 RowFor rows, std::string_view undoes) {
  if (failure_) return RecordedStep{false, *failure_, {}};
  RecordedStep step{false, Error("not tried"), {}};
  Database& db = *guard_;
  const HistoryRow row{machine_->uuids->new_uuid_v4(), unix_seconds_now(*machine_->clock), kind};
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
    // The history could not say what was about to change, so nothing was
    // written; later changes would meet the same history.
    failure_ = step.outcome.error();
    return step;
  }
  step.tried = true;
  if (step.outcome) reached_change_fault_point(ChangeFaultPoint::Written);
  // A change that did not hold is a failure, and keeps its row even when
  // the value reads as before.
  const bool unchanged =
      step.outcome && step.outcome->success && step.outcome->previous_value == step.outcome->new_value;
  HistoryEntry entry = history_entry(*machine_->registry, tweak, step.outcome, kind);
  entry.undoes_id = std::string(undoes);
  Result<void> completed = rows == RowFor::ChangeOrFailure && unchanged ? drop_pending_change(db, pending->id)
                                                                         : complete_pending_change(db, *pending, entry);
  if (!completed) {
    console_->err("Failed to record history: " + completed.error_text());
    step.unrecorded = completed.error();
    failure_ = Error(std::string(kChangeUnrecorded) + ": " + completed.error_text());
  }
  return step;
}

Result<TweakOutcome> single_change_result(RecordedStep step) {
  if (!step.tried || !step.outcome) return std::move(step.outcome);
  if (step.unrecorded) return Error(std::string(kChangeUnrecorded) + ": " + step.unrecorded->text);
  return std::move(step.outcome);
}

}  // namespace qb
