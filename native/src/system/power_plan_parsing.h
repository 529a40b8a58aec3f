#pragma once
// Reading what powercfg prints. Pure text work, kept apart from the runs so
// every odd line can be tried with literal output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/power_plan_info.h"

namespace qb {

// The scheme lines of "powercfg /l" in order. A scheme line starts (after
// trimming) with "Power Scheme GUID:" and holds "  (" after the GUID; the
// active scheme ends with "*". Anything else is skipped.
std::vector<PowerPlanInfo> parse_power_plan_listing(std::string_view output);

// The GUID that "powercfg /duplicatescheme" announces: the first word after
// "Power Scheme GUID:" on the first line that starts with it (untrimmed) and
// has a word after it. None when no line does.
std::optional<std::string> parse_duplicated_scheme_guid(std::string_view output);

// The two current indices that "powercfg /query" prints for one setting.
struct SettingIndices {
  uint32_t plugged_in = 0;  // AC
  uint32_t on_battery = 0;  // DC

  bool operator==(const SettingIndices&) const = default;
};

// The current indices of a one-setting query: the last two lines ending in
// ": 0x" and hex digits, plugged in first. Their labels are translated on a
// Windows in another language, but their order and numbers are not; the
// range lines before them (minimum, maximum, increment) come first. None
// when the output holds fewer than two such lines.
std::optional<SettingIndices> parse_setting_indices(std::string_view output);

// True for a scheme GUID written 8-4-4-4-12 in hex digits of either case,
// without braces.
bool is_scheme_guid(std::string_view text);

}  // namespace qb
