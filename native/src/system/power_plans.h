#pragma once
// Windows power plans, read and changed through powercfg.
//
// Listings run under the listing rule and every change under the action
// rule (windows_tools/tool_runner.h), so a powercfg that exits
// non-zero is a failure even when it prints its complaint on standard
// output.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "system/power_plan_info.h"
#include "util/json_record.h"
#include "util/result.h"

namespace qb {

// The plans in the order powercfg lists them, the active one marked.
Result<std::vector<PowerPlanInfo>> list_power_plans(ProcessRunner& runner);

// `plan_guid` must be a scheme GUID (8-4-4-4-12 hex digits); any other text
// is refused before powercfg runs.
Result<void> set_active_power_plan(ProcessRunner& runner, const std::string& plan_guid);

// Copies the High performance scheme, names the copy `name` and makes it
// active. A step that fails leaves the earlier steps in place.
Result<PowerPlanInfo> create_power_plan(ProcessRunner& runner, const std::string& name);

// Gives Windows its default schemes back, dropping custom ones.
Result<void> reset_power_plans(ProcessRunner& runner);

// The battery saver's threshold of the active scheme as powercfg reads it
// back: the battery charge, in per cent, at which it turns on (100 always,
// 0 never).
struct BatterySaverState {
  int64_t on_battery_threshold = 0;
  int64_t plugged_in_threshold = 0;

  bool operator==(const BatterySaverState&) const = default;
};

template <class Visit>
void each_field(const BatterySaverState& r, Visit&& field) {
  field("onBatteryThreshold", r.on_battery_threshold);
  field("pluggedInThreshold", r.plugged_in_threshold);
}

// Sets the active scheme's battery threshold on battery and on mains to
// always (enabled) or never, re-applies the scheme so the change takes
// effect, and reads the threshold back. A threshold that does not read as
// written is a failure naming what Windows reads.
Result<BatterySaverState> set_battery_saver(ProcessRunner& runner, bool enabled);

}  // namespace qb
