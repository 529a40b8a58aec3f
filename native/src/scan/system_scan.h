#pragma once
// The system scan: four fixed rules over a snapshot, the tweak catalogue and
// the active power plan, giving findings, a health score and a summary.
// The scan only reads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hardware/system_info.h"
#include "platform/machine.h"
#include "platform/uuid_generator.h"
#include "system/power_plan_info.h"
#include "tweaks/tweak_definition.h"
#include "util/json_record.h"

namespace qb {

inline constexpr float kCpuUsageLimit = 80.0f;
inline constexpr double kMemoryLoadLimit = 85.0;
inline constexpr int kCpuPenalty = 15;
inline constexpr int kMemoryPenalty = 15;
inline constexpr int kMaxTweakPenalty = 20;
inline constexpr int kPowerPenalty = 10;

struct ScanIssue {
  std::string id;
  std::string category;
  std::string severity;
  std::string title;
  std::string description;
  std::string recommendation;
  // The issue's tweaks change what it measured: applying them clears it.
  // Busy processors and full memory are not cured by a registry value, and
  // the power plan is switched on its own page.
  bool auto_fixable = false;
  std::optional<std::vector<std::string>> tweak_ids;
};

struct ScanResult {
  std::vector<ScanIssue> issues;  // in rule order: CPU, memory, tweaks, power
  uint8_t score = 100;
  std::string summary;
};

// The scan's JSON, issue keys snake_case.
template <class Visit>
void each_field(const ScanIssue& r, Visit&& field) {
  field("id", r.id);
  field("category", r.category);
  field("severity", r.severity);
  field("title", r.title);
  field("description", r.description);
  field("recommendation", r.recommendation);
  field("auto_fixable", r.auto_fixable);
  field("tweak_ids", r.tweak_ids);
}

template <class Visit>
void each_field(const ScanResult& r, Visit&& field) {
  field("issues", r.issues);
  field("score", r.score);
  field("summary", r.summary);
}

// What the rules look at, gathered beforehand.
struct ScanInputs {
  float cpu_usage = 0;
  uint64_t memory_total = 0;
  uint64_t memory_used = 0;
  std::vector<TweakDefinition> unapplied_low_risk;  // catalogue order
  std::optional<PowerPlanInfo> active_plan;         // none when unknown
};

// Applies the rules. Every issue gets a fresh id from `uuids`.
ScanResult evaluate_scan(const ScanInputs& inputs, UuidGenerator& uuids);

// The summary line for a final score.
const char* scan_summary(int score);

// A percentage as a whole number, halves to the even neighbour ("80.5" is
// 80, "81.5" is 82).
std::string whole_percent_text(double percent);

// Catalogue entries rated "low" whose recommended value is not in place; an
// unreadable value counts as not applied. Mouse and keyboard entries are
// left out (preferences, not optimisations), and so is an entry that does
// not speak for the value it writes (speaks_for_its_value).
std::vector<TweakDefinition> unapplied_low_risk_tweaks(Registry& registry);

// The first plan marked active; none when powercfg fails or marks none.
std::optional<PowerPlanInfo> active_power_plan(ProcessRunner& runner);

// Gathers the inputs for `snapshot` from the machine and applies the rules.
ScanResult scan_system(const SystemInfo& snapshot, Machine& machine);

}  // namespace qb
