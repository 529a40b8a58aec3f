#include "tweaks/change_fault_hook.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace qb {

std::optional<ChangeFaultPlan> parse_change_fault_plan(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(0, colon);
  const std::string_view digits = text.substr(colon + 1);
  ChangeFaultPlan plan;
  if (name == "pending") {
    plan.point = ChangeFaultPoint::Pending;
  } else if (name == "written") {
    plan.point = ChangeFaultPoint::Written;
  } else {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), plan.count);
  if (error != std::errc() || end != digits.data() + digits.size() || plan.count < 1) return std::nullopt;
  return plan;
}

void reached_change_fault_point(ChangeFaultPoint point) {
  // Read once: the plan belongs to the process, not to one change.
  static const std::optional<ChangeFaultPlan> plan = [] {
    const char* text = std::getenv("QB_END_AFTER");
    return text ? parse_change_fault_plan(text) : std::nullopt;
  }();
  static std::atomic<long> arrivals[2];
  if (!plan || plan->point != point) return;
  if (arrivals[static_cast<int>(point)].fetch_add(1) + 1 == plan->count) {
    // Standard output may hold replies already answered; a killed process
    // would not flush it either, so neither does this one.
    std::_Exit(kEndedByFaultHook);
  }
}

}  // namespace qb
