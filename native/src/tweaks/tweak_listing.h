#pragma once
// The records in which the front end sees categories, the catalogue with
// its live registry state, and one tweak's status. Their keys are declared
// in ascending order, the order they have always been written in.
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tweaks/tweak_categories.h"
#include "tweaks/tweak_definition.h"
#include "util/json_record.h"

namespace qb {

template <class Visit>
void each_field(const TweakCategory& r, Visit&& field) {
  field("description", r.description);
  field("icon", r.icon);
  field("id", r.id);
  field("name", r.name);
  field("sort_order", r.sort_order);
}

// One catalogue entry with the value read now.
struct TweakListing {
  TweakDefinition tweak;
  std::string current_value;
};

// The command lines are only shown for the user to copy.
std::string verification_command(const TweakDefinition& tweak);
std::string rollback_command(const TweakDefinition& tweak);

// The 19 keys of a listing.
template <class Visit>
void each_field(const TweakListing& r, Visit&& field) {
  const TweakDefinition& t = r.tweak;
  field("category_id", t.category_id);
  field("compatibility_requirements", std::string_view("Windows 10/11"));
  field("current_value", r.current_value);
  field("description", t.description);
  field("expected_benefit", t.expected_benefit);
  field("explanation", t.explanation);
  field("id", t.id);
  field("is_applied", r.current_value == t.recommended_value);
  field("name", t.name);
  field("original_value", t.original_value);
  field("recommended_value", t.recommended_value);
  field("registry_path", t.registry_path);
  field("registry_type", t.registry_type);
  field("registry_value_name", t.registry_value_name);
  field("requires_admin", t.requires_admin);
  field("requires_restart", t.requires_restart);
  field("risk_rating", t.risk_rating);
  field("rollback_command", rollback_command(t));
  field("verification_command", verification_command(t));
}

struct TweakStatus {
  std::string current;
  bool is_applied = false;
  std::string_view original;
  std::string_view recommended;
};

template <class Visit>
void each_field(const TweakStatus& r, Visit&& field) {
  field("current", r.current);
  field("isApplied", r.is_applied);
  field("original", r.original);
  field("recommended", r.recommended);
}

// The seven categories, in sort order.
std::vector<TweakCategory> category_listing();

// Every catalogue entry, in catalogue order, each read from the registry;
// an unreadable value lists as kNotSet and affects only its own entry.
std::vector<TweakListing> available_tweaks(Registry& registry);

TweakStatus tweak_status(Registry& registry, const TweakDefinition& tweak);

}  // namespace qb
