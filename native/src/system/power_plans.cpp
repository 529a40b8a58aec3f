#include "system/power_plans.h"

#include "system/power_plan_parsing.h"
#include "system/power_plan_texts.h"
#include "util/name_text.h"
#include "util/text.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

using namespace power_texts;

Result<void> powercfg_action(ProcessRunner& runner, const std::vector<std::string>& args) {
  auto ran = run_action_tool(runner, kPowercfg, args);
  if (!ran) return ran.error();
  return {};
}

}  // namespace

Result<std::vector<PowerPlanInfo>> list_power_plans(ProcessRunner& runner) {
  auto listed = run_listing_tool(runner, kPowercfg, {"/l", "/fo", "LIST"});
  if (!listed) return listed.error();
  return parse_power_plan_listing(*listed);
}

Result<void> set_active_power_plan(ProcessRunner& runner, const std::string& plan_guid) {
  // The page's text becomes powercfg's operand; anything but a GUID could
  // name an alias or read as another switch.
  if (!is_scheme_guid(plan_guid)) return Error(kInvalidGuidPrefix + echoed_name(plan_guid));
  return powercfg_action(runner, {"/setactive", plan_guid});
}

Result<PowerPlanInfo> create_power_plan(ProcessRunner& runner, const std::string& name) {
  // A blank name would list as an empty card that cannot be told apart.
  if (auto checked = check_name("Power plan", name, BlankName::Refused); !checked) return checked.error();
  auto duplicated = run_action_tool(runner, kPowercfg, {"/duplicatescheme", kHighPerformanceGuid});
  if (!duplicated) return duplicated.error();
  auto guid = parse_duplicated_scheme_guid(*duplicated);
  if (!guid) return Error(kNewGuidNotFound);
  if (auto named = powercfg_action(runner, {"/changename", *guid, name, kCreatedPlanDescription}); !named) {
    return named.error();
  }
  if (auto activated = powercfg_action(runner, {"/setactive", *guid}); !activated) return activated.error();
  return PowerPlanInfo{*guid, name, true};
}

Result<void> reset_power_plans(ProcessRunner& runner) {
  return powercfg_action(runner, {"/restoredefaultschemes"});
}

Result<BatterySaverState> set_battery_saver(ProcessRunner& runner, bool enabled) {
  const unsigned threshold = enabled ? kBatterySaverAlways : kBatterySaverNever;
  const std::string value = decimal(threshold);
  const std::vector<std::vector<std::string>> steps = {
      {"/setdcvalueindex", "SCHEME_CURRENT", kEnergySaverSubgroup, kBatteryThresholdSetting, value},
      {"/setacvalueindex", "SCHEME_CURRENT", kEnergySaverSubgroup, kBatteryThresholdSetting, value},
      {"/setactive", "SCHEME_CURRENT"},
  };
  for (const auto& args : steps) {
    if (auto done = powercfg_action(runner, args); !done) return done.error();
  }
  // What the page says comes from Windows, not from what was sent.
  auto queried =
      run_action_tool(runner, kPowercfg, {"/query", "SCHEME_CURRENT", kEnergySaverSubgroup, kBatteryThresholdSetting});
  if (!queried) return queried.error();
  const auto read = parse_setting_indices(*queried);
  if (!read) return Error(kThresholdUnreadable);
  const BatterySaverState state{read->on_battery, read->plugged_in};
  if (read->on_battery != threshold || read->plugged_in != threshold) {
    return Error("Battery saver was not switched " + std::string(enabled ? "on" : "off") +
                 ": Windows reads its threshold as " + decimal(read->on_battery) + "% on battery and " +
                 decimal(read->plugged_in) + "% plugged in");
  }
  return state;
}

}  // namespace qb
