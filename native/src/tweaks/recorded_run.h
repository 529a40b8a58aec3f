#pragma once
// Changes of tweak values made so that the history is never behind the
// registry. For each change the history first says what is about to change
// (a pending entry, committed), then the registry is written and read back,
// then the history row is written and the pending entry removed, in one
// transaction. A process that ends anywhere in between leaves the pending
// entry, which the next change or start of any process on the data folder
// settles by reading the registry (history_journal.h). All of it happens
// under the change lock (change_lock.h), which every process shares.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "database/database.h"
#include "platform/machine.h"
#include "tweaks/change_lock.h"
#include "tweaks/optimisation_history.h"
#include "tweaks/tweak_engine.h"
#include "util/console.h"
#include "util/poison_mutex.h"
#include "util/result.h"

namespace qb {

// The start of the failure text when the history cannot say what is about
// to change: nothing was changed.
inline constexpr const char* kHistoryUnavailable = "Nothing was changed: the optimisation history cannot be written";
// The start of the failure text when a change is refused because an
// earlier change's row still cannot be written: nothing was changed.
inline constexpr const char* kEarlierChangeUnrecorded = "Nothing was changed: the history row of an earlier change";
// The start of the failure text when the value was changed but its row
// could not be written; the pending entry stays and the next change or
// start completes it.
inline constexpr const char* kChangeUnrecorded = "The change was made, but its history could not be written";

// What a recorded change works on: the machine, the database, the console
// for its failures, and the lock every process on the data folder shares.
struct TweakWorkplace {
  Machine& machine;
  PoisonMutex<Database>& db;
  Console& console;
  ChangeLock& changes;
};

// The registry work of one change: reads the value, calls `before_write`
// with the value read and the value it is about to write, writes only when
// that succeeded, and reads the value back (the tweak_engine functions all
// take a BeforeWrite).
using RecordedWork = std::function<Result<TweakOutcome>(const BeforeWrite& before_write)>;

// What became of one change.
struct RecordedStep {
  // The registry work ran: the history had said what was about to change,
  // or the value already was the target and nothing was written (no row).
  bool tried = false;
  // The work's outcome or error; when not tried, why the history could not
  // say what was about to change (kHistoryUnavailable ...).
  Result<TweakOutcome> outcome;
  // Set when the work ran but the row it was due could not be written, with
  // the reason; its pending entry stays until settled.
  std::optional<Error> unrecorded;
  // The value is no longer what it was before: the work wrote a value that
  // differs from the one it read.
  bool changed() const { return tried && outcome && outcome->previous_value != outcome->new_value; }
};

// One run of recorded changes: a single apply, a profile, a restore point.
// It holds the change lock and then `db` from open to its end, so no change
// of this or another process comes between its changes and their rows.
class RecordedRun {
 public:
  // Takes the change lock (waiting as ChangeLock::take does), then `db`,
  // then settles whatever an ended process left pending, so that its change
  // is recorded before any later one. Fails with the change lock's or `db`'s
  // text (busy, poisoned), or, when what is pending cannot be settled,
  // with kEarlierChangeUnrecorded naming it: a change made then would move
  // the value the pending entry is judged by, and its row would be lost.
  // Nothing is changed then.
  static Result<RecordedRun> open(const TweakWorkplace& place);

  // Makes one change of `tweak`'s value by `work`, recorded as `kind`.
  // A write gets its row, also one that failed; a value that already was
  // the target is not written and gets none. Once the history has failed in
  // this run, or the program was asked to close or the session to end
  // (end_refusal_text, end_request.h), no further change is tried: each
  // answers not tried, with that failure. A rollback names the row it
  // undoes in `undoes`.
  RecordedStep change(const TweakDefinition& tweak, HistoryKind kind, const RecordedWork& work,
                      std::string_view undoes = {});

  // The history, for what a change must read under the lock before it is
  // made (the row a rollback undoes).
  Database& database() { return *guard_; }

  // Whether the history failed in this run (or the program is closing), so
  // that later changes are not tried.
  bool stopped() const { return failure_.has_value(); }
  // Why, when stopped.
  const std::optional<Error>& failure() const { return failure_; }

 private:
  RecordedRun(ChangeLock::Held changes, PoisonMutex<Database>::Guard guard, Machine& machine, Console& console)
      : changes_(std::move(changes)), guard_(std::move(guard)), machine_(&machine), console_(&console) {}

  // Declared in the lock order, so released the other way round.
  ChangeLock::Held changes_;
  PoisonMutex<Database>::Guard guard_;
  Machine* machine_;
  Console* console_;
  std::optional<Error> failure_;
};

// The answer of a run of one change: its outcome, the registry's error
// when the write failed (nothing changed), kHistoryUnavailable when it was
// not tried, kChangeUnrecorded when the value changed but its row could not
// be written, or, when the value stayed as it was and only the row could
// not be written, a text saying that nothing changed.
Result<TweakOutcome> single_change_result(RecordedStep step);

// Settles what ended processes left pending, when no change is under way
// in any process on the data folder at this moment; otherwise leaves it to
// the next change or start, since the holder of the lock is alive. Never
// waits: a start and a read of the history call it.
void settle_left_pending_now(const TweakWorkplace& place);

}  // namespace qb
