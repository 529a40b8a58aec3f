#include "tweaks/change_fault_hook.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace qb {
namespace {

// "{point}:{n}" with n at least 1, as both hooks take it.
std::optional<std::pair<ChangeFaultPoint, long>> parse_point_and_number(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(0, colon);
  const std::string_view digits = text.substr(colon + 1);
  ChangeFaultPoint point;
  if (name == "pending") {
    point = ChangeFaultPoint::Pending;
  } else if (name == "written") {
    point = ChangeFaultPoint::Written;
  } else {
    return std::nullopt;
  }
  long number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 1) return std::nullopt;
  return std::pair{point, number};
}

template <typename Plan>
std::optional<Plan> plan_from_environment(const char* name, std::optional<Plan> (*parse)(std::string_view)) {
  const char* text = std::getenv(name);
  return text ? parse(text) : std::nullopt;
}

}  // namespace

std::optional<ChangeFaultPlan> parse_change_fault_plan(std::string_view text) {
  const auto parsed = parse_point_and_number(text);
  if (!parsed) return std::nullopt;
  return ChangeFaultPlan{parsed->first, parsed->second};
}

std::optional<ChangePausePlan> parse_change_pause_plan(std::string_view text) {
  const auto parsed = parse_point_and_number(text);
  if (!parsed) return std::nullopt;
  return ChangePausePlan{parsed->first, std::chrono::milliseconds(parsed->second)};
}

void reached_change_fault_point(ChangeFaultPoint point) {
  // Read once: the plans belong to the process, not to one change.
  static const std::optional<ChangeFaultPlan> plan = plan_from_environment("QB_END_AFTER", parse_change_fault_plan);
  static const std::optional<ChangePausePlan> pause =
      plan_from_environment("QB_PAUSE_AFTER", parse_change_pause_plan);
  static std::atomic<long> arrivals[2];
  if (pause && pause->point == point) std::this_thread::sleep_for(pause->length);
  if (!plan || plan->point != point) return;
  if (arrivals[static_cast<int>(point)].fetch_add(1) + 1 == plan->count) {
    // Standard output may hold replies already answered; a killed process
    // would not flush it either, so neither does this one.
    std::_Exit(kEndedByFaultHook);
  }
}

}  // namespace qb
