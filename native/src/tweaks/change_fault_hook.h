#pragma once
// A way to end the process at a chosen moment of a recorded change, so that
// what a crash, a power cut or a session end leaves behind can be brought
// about on purpose and checked: QB_END_AFTER="{point}:{n}" ends the process
// at once, without unwinding or closing anything, the n-th time (counted
// from 1 within the process) it reaches that point. QB_PAUSE_AFTER=
// "{point}:{ms}" instead holds every change at that point for ms
// milliseconds, so that an end asked for from outside meets a change still
// under way; the change lock (change_lock.h) stays held meanwhile, so
// another process's change waits, and is refused once it has waited its
// limit. A process ended here gives its lock up with its end, as a crash
// would. Unset, or not of that form, either does nothing.
#include <chrono>
#include <optional>
#include <string_view>

namespace qb {

enum class ChangeFaultPoint {
  Pending,  // "pending": the change is in the history as pending; the registry is not yet written
  Written,  // "written": the registry was written (and read back); its history row is not yet written
};

struct ChangeFaultPlan {
  ChangeFaultPoint point = ChangeFaultPoint::Written;
  long count = 0;
};

struct ChangePausePlan {
  ChangeFaultPoint point = ChangeFaultPoint::Written;
  std::chrono::milliseconds length{0};
};

// The plan a QB_END_AFTER text names; none when it names no point and a
// count of at least 1.
std::optional<ChangeFaultPlan> parse_change_fault_plan(std::string_view text);

// The plan a QB_PAUSE_AFTER text names; none when it names no point and a
// length of at least 1 ms.
std::optional<ChangePausePlan> parse_change_pause_plan(std::string_view text);

// The exit status of a process ended here.
inline constexpr int kEndedByFaultHook = 75;

// Counts this arrival at `point`; waits when QB_PAUSE_AFTER names it, then
// ends the process when it is the arrival QB_END_AFTER names.
void reached_change_fault_point(ChangeFaultPoint point);

}  // namespace qb
