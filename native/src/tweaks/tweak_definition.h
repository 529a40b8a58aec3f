#pragma once
// One catalogue entry. The texts point at constants that live as long as the
// program, so copying an entry never copies text.
#include <string_view>

namespace qb {

struct TweakDefinition {
  std::string_view id;
  std::string_view category_id;
  std::string_view name;
  std::string_view description;
  std::string_view explanation;
  std::string_view expected_benefit;
  std::string_view risk_rating;
  std::string_view registry_path;
  std::string_view registry_value_name;
  std::string_view registry_type;
  // Decimal digits for numbers; kNotSet where Windows keeps no value, which
  // makes a restore delete the value instead of writing it.
  std::string_view original_value;
  std::string_view recommended_value;
  bool requires_restart = false;
  bool requires_admin = false;
};

// A reset is an action, not a state: its recommended value is the Windows
// default, so applying it puts the setting back rather than changing it.
inline bool is_reset(const TweakDefinition& t) { return t.recommended_value == t.original_value; }

// Stands for an absent or unreadable registry value wherever a value is read,
// stored or restored.
inline constexpr std::string_view kNotSet = "NotSet";

}  // namespace qb
