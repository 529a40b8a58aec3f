#pragma once
// A way to end the process at a chosen moment of a recorded change, so that
// what a crash, a power cut or a session end leaves behind can be brought
// about on purpose and checked: QB_END_AFTER="{point}:{n}" ends the process
// at once, without unwinding or closing anything, the n-th time (counted
// from 1 within the process) it reaches that point. Unset, or not of that
// form, it does nothing.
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

// The plan a QB_END_AFTER text names; none when it names no point and a
// count of at least 1.
std::optional<ChangeFaultPlan> parse_change_fault_plan(std::string_view text);

// The exit status of a process ended here.
inline constexpr int kEndedByFaultHook = 75;

// Counts this arrival at `point`, and ends the process when it is the one
// QB_END_AFTER names.
void reached_change_fault_point(ChangeFaultPoint point);

}  // namespace qb
