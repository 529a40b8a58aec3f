#include "scan/system_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scan/scan_texts.h"
#include "system/power_plans.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {


ScanIssue make_issue(UuidGenerator& uuids, const char* category, const char* severity, const char* title,
                     std::string description, const char* recommendation,
                     std::optional<std::vector<std::string>> tweak_ids, bool auto_fixable) {
  ScanIssue issue;
  issue.id = uuids.new_uuid_v4();
  issue.category = category;
  issue.severity = severity;
  issue.title = title;
  issue.description = std::move(description);
  issue.recommendation = recommendation;
  issue.auto_fixable = auto_fixable;
  issue.tweak_ids = std::move(tweak_ids);
  return issue;
}

std::string tweak_description(const std::vector<TweakDefinition>& tweaks) {
  std::string text = decimal(tweaks.size()) + scan_texts::kTweaksDescriptionMiddle;
  for (size_t i = 0; i < tweaks.size(); ++i) {
    if (i > 0) text += ", ";
    text += tweaks[i].name;
  }
  return text;
}

}  // namespace

std::string whole_percent_text(double percent) {
  // nearbyint under the default rounding mode takes halves to even.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(percent));
  return buf;
}

const char* scan_summary(int score) {
  if (score >= 90) return scan_texts::kWellOptimized;
  if (score >= 70) return scan_texts::kMinorOpportunities;
  if (score >= 50) return scan_texts::kSeveralOpportunities;
  return scan_texts::kNeedsOptimization;
}

ScanResult evaluate_scan(const ScanInputs& inputs, UuidGenerator& uuids) {
  ScanResult result;
  int score = 100;
  auto lower_score = [&](int by) { score = std::max(0, score - by); };

  if (inputs.cpu_usage > kCpuUsageLimit) {
    result.issues.push_back(make_issue(uuids, scan_texts::kCategoryPerformance, "high", scan_texts::kCpuTitle,
                                       scan_texts::kCpuDescriptionPrefix + whole_percent_text(inputs.cpu_usage) + "%",
                                       scan_texts::kCpuRecommendation,
                                       std::vector<std::string>{scan_texts::kCpuTweakId}, false));
    lower_score(kCpuPenalty);
  }

  const double memory_load = static_cast<double>(inputs.memory_used) /
                             static_cast<double>(std::max<uint64_t>(inputs.memory_total, 1)) * 100.0;
  if (memory_load > kMemoryLoadLimit) {
    result.issues.push_back(make_issue(uuids, scan_texts::kCategoryPerformance, "high", scan_texts::kMemoryTitle,
                                       scan_texts::kMemoryDescriptionPrefix + whole_percent_text(memory_load) + "%",
                                       scan_texts::kMemoryRecommendation, std::vector<std::string>{}, false));
    lower_score(kMemoryPenalty);
  }

  if (!inputs.unapplied_low_risk.empty()) {
    std::vector<std::string> ids;
    for (const auto& t : inputs.unapplied_low_risk) ids.emplace_back(t.id);
    result.issues.push_back(make_issue(uuids, scan_texts::kCategoryTweaks, "low", scan_texts::kTweaksTitle,
                                       tweak_description(inputs.unapplied_low_risk), scan_texts::kTweaksRecommendation,
                                       std::move(ids), true));
    lower_score(static_cast<int>(std::min<size_t>(inputs.unapplied_low_risk.size(), kMaxTweakPenalty)));
  }

  if (inputs.active_plan) {
    const std::string name = to_lower_full(inputs.active_plan->name);
    if (!contains(name, "high performance") && !contains(name, "ultimate")) {
      result.issues.push_back(make_issue(uuids, scan_texts::kCategoryPower, "medium", scan_texts::kPowerTitle,
                                         scan_texts::kPowerDescriptionPrefix + inputs.active_plan->name,
                                         scan_texts::kPowerRecommendation, std::nullopt, false));
      lower_score(kPowerPenalty);
    }
  }

  result.score = static_cast<uint8_t>(score);
  result.summary = scan_summary(score);
  return result;
}

std::vector<TweakDefinition> unapplied_low_risk_tweaks(Registry& registry) {
  std::vector<TweakDefinition> out;
  for (const auto& tweak : registry_tweak_catalog()) {
    // Every entry is read, whatever its rating, as the applied test is part
    // of what the scan checks.
    const bool applied = is_tweak_applied(registry, tweak);
    if (applied || tweak.risk_rating != "low") continue;
    // Mouse and keyboard settings are the user's to choose; and of two
    // entries that write one value only one can be wanted, or the finding
    // could never clear.
    if (tweak.category_id == kInputCategory || !speaks_for_its_value(tweak)) continue;
    out.push_back(tweak);
  }
  return out;
}

std::optional<PowerPlanInfo> active_power_plan(ProcessRunner& runner) {
  auto plans = list_power_plans(runner);
  if (!plans) return std::nullopt;
  for (const auto& plan : *plans) {
    if (plan.is_active) return plan;
  }
  return std::nullopt;
}

ScanResult scan_system(const SystemInfo& snapshot, Machine& machine) {
  ScanInputs inputs;
  inputs.cpu_usage = snapshot.cpu.usage;
  inputs.memory_total = snapshot.memory.total;
  inputs.memory_used = snapshot.memory.used;
  inputs.unapplied_low_risk = unapplied_low_risk_tweaks(*machine.registry);
  inputs.active_plan = active_power_plan(*machine.processes);
  return evaluate_scan(inputs, *machine.uuids);
}

}  // namespace qb
