#pragma once
// Profiles: named tweak lists in `optimisation_profiles`. The three seeded
// ones ("balanced", "gaming", "performance") come from the migrations.
#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "platform/machine.h"
#include "util/console.h"
#include "util/poison_mutex.h"
#include "tweaks/recorded_run.h"
#include "tweaks/profile_tweaks.h"
#include "util/json_record.h"
#include "util/result.h"

namespace qb {

inline constexpr const char* kProfileNotFound = "Profile not found";
inline constexpr const char* kBuiltInProfileKept = "Built-in profiles cannot be deleted";

// What a stored profile may hold. The page creates, imports and exports
// through these checks alone, so whatever was stored once can be exported
// and imported again.
inline constexpr size_t kMaxProfileDescription = 2000;  // characters
inline constexpr size_t kMaxProfileTweaks = 100;
inline constexpr size_t kMaxTweakIdLength = 100;  // characters
inline constexpr int64_t kMaxCustomProfiles = 500;

// Checks a new profile against the limits above and the name rules of
// check_name; a name of spaces alone is refused too.
Result<void> check_new_profile(const std::string& name, const std::string& description,
                               const std::vector<std::string>& tweak_ids);

// One stored profile as the page reads it; tweak_ids is the stored JSON
// text of the ids, is_default and is_custom are 0 or 1.
struct ProfileRecord {
  int64_t created_at = 0;
  std::string created_by;
  std::string description;
  std::string id;
  int64_t is_custom = 0;
  int64_t is_default = 0;
  std::string name;
  std::string tweak_ids;
  int64_t updated_at = 0;
};

// Keys ascending, as the rows have always been written.
template <class Visit>
void each_field(const ProfileRecord& r, Visit&& field) {
  field("created_at", r.created_at);
  field("created_by", r.created_by);
  field("description", r.description);
  field("id", r.id);
  field("is_custom", r.is_custom);
  field("is_default", r.is_default);
  field("name", r.name);
  field("tweak_ids", r.tweak_ids);
  field("updated_at", r.updated_at);
}

// Seeded profiles first, then the others, each group newest first.
Result<std::vector<ProfileRecord>> list_profiles(Database& db);

struct NewProfile {
  std::string id;
  // Must be unused: insert_profile refuses, with a sentence naming the stored
  // one, a name that differs from a stored name only in letter case or in
  // white space at either end (name_key).
  std::string name;
  std::string description;
  std::vector<std::string> tweak_ids;
  int64_t now = 0;  // created_at and updated_at alike
};

Result<void> insert_profile(Database& db, const NewProfile& profile);

// Fails with kProfileNotFound for an id no profile has, and with
// kBuiltInProfileKept for a seeded profile, which stays.
Result<void> delete_profile(Database& db, const std::string& profile_id);

// The stored tweak_ids text; kProfileNotFound when there is no such profile.
Result<std::string> profile_tweak_ids_text(Database& db, const std::string& profile_id);

// The command flows. Each holds `db` only around its one statement; the
// registry work of an apply runs after the lock is released.
Result<std::vector<ProfileRecord>> get_optimisation_profiles(PoisonMutex<Database>& db);
Result<void> create_optimisation_profile(PoisonMutex<Database>& db, Machine& machine, const std::string& name,
                                         const std::string& description, const std::vector<std::string>& tweak_ids);
Result<void> delete_optimisation_profile(PoisonMutex<Database>& db, const std::string& profile_id);
// Every tweak tried gets its history row, as a single apply would write it,
// in one RecordedRun: no change of another task or process comes between.
Result<ProfileApplyCounts> apply_optimisation_profile(const TweakWorkplace& place, const std::string& profile_id);

}  // namespace qb
