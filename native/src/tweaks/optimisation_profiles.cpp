#include "tweaks/optimisation_profiles.h"

#include <optional>

#include "database/write_transaction.h"
#include "platform/elevation.h"
#include "platform/uuid_generator.h"
#include "tweaks/profile_tweaks.h"
#include "tweaks/row_stamp.h"
#include "util/name_text.h"

namespace qb {

Result<std::vector<ProfileRecord>> list_profiles(Database& db) {
  return db.query_records<ProfileRecord>(
      "SELECT id, name, description, is_default, is_custom, tweak_ids, created_at, updated_at, "
      "created_by FROM optimisation_profiles ORDER BY is_default DESC, updated_at DESC",
      {});
}

Result<void> check_new_profile(const std::string& name, const std::string& description,
                               const std::vector<std::string>& tweak_ids) {
  if (auto checked = check_name("Profile", name, BlankName::Refused); !checked) return checked.error();
  if (character_count(description) > kMaxProfileDescription) {
    return Error("Profile description must be at most " + std::to_string(kMaxProfileDescription) +
                 " characters long");
  }
  if (tweak_ids.size() > kMaxProfileTweaks) {
    return Error("A profile may hold at most " + std::to_string(kMaxProfileTweaks) + " tweaks");
  }
  for (const std::string& id : tweak_ids) {
    if (id.empty() || has_control_character(id) || character_count(id) > kMaxTweakIdLength) {
      return Error("Tweak ids must be 1 to " + std::to_string(kMaxTweakIdLength) +
                   " characters without control characters");
    }
  }
  return {};
}

namespace {

// The sentence for a name already stored: the seeded profiles are not
// listed by the page, so their names need saying apart, without pointing
// at a profile the user cannot see.
Error name_taken_error(const std::string& name, bool built_in) {
  if (built_in) {
    return Error("\"" + echoed_name(name) + "\" is reserved by Quillbright; choose another name");
  }
  return Error("A profile named \"" + echoed_name(name) + "\" already exists");
}

// A stored profile whose name reads as `name`: the same but for letter
// case or white space at either end (name_key). Its own spelling is the one
// the refusal names.
struct StoredName {
  std::string name;
  bool built_in = false;
};

// The stored profile `name` would be confused with, the exact name first;
// none when no stored name reads as it. Every name is compared: at most a
// few hundred are kept.
Result<std::optional<StoredName>> stored_name_like(Database& db, const std::string& name) {
  Result<std::vector<json>> rows = db.query_rows("SELECT name, is_default FROM optimisation_profiles", {});
  if (!rows) return rows.error();
  const std::string key = name_key(name);
  std::optional<StoredName> alike;
  for (const json& row : *rows) {
    if (!row["name"].is_string()) continue;
    const std::string stored = row["name"].get<std::string>();
    if (stored != name && (alike || name_key(stored) != key)) continue;
    alike = StoredName{stored, row["is_default"] == 1};
    if (stored == name) break;
  }
  return alike;
}

}  // namespace

Result<void> insert_profile(Database& db, const NewProfile& profile) {
  // The question and the insert are one step for every connection: another
  // process cannot store a name alike in between, which no key would catch.
  Result<WriteTransaction> transaction = WriteTransaction::begin(db);
  if (!transaction) return transaction.error();
  // Asked first so the page hears a sentence, not the constraint's text.
  Result<std::optional<StoredName>> taken = stored_name_like(db, profile.name);
  if (!taken) return taken.error();
  if (*taken) return name_taken_error((*taken)->name, (*taken)->built_in);
  Result<std::vector<json>> custom =
      db.query_rows("SELECT COUNT(*) AS custom FROM optimisation_profiles WHERE is_custom = 1", {});
  if (!custom) return custom.error();
  if (custom->front()["custom"].get<int64_t>() >= kMaxCustomProfiles) {
    return Error("At most " + std::to_string(kMaxCustomProfiles) + " profiles can be kept");
  }
  Result<uint64_t> inserted = db.execute_sql(
      "INSERT INTO optimisation_profiles (id, name, description, is_default, is_custom, tweak_ids, "
      "created_at, updated_at, created_by) VALUES (?1, ?2, ?3, 0, 1, ?4, ?5, ?6, 'user')",
      {profile.id, profile.name, profile.description, tweak_ids_text(profile.tweak_ids), profile.now,
       profile.now});
  if (!inserted) {
    // Another process may have stored the name since it was asked for: the
    // unique key then speaks (the id is a new random one, so the key met is
    // the name's), and says the same as the question above.
    if (inserted.error().kind == ErrorKind::AlreadyExists) {
      Result<std::optional<StoredName>> now = stored_name_like(db, profile.name);
      return name_taken_error(profile.name, now && *now && (*now)->built_in);
    }
    return inserted.error();
  }
  return transaction->commit();
}

Result<void> delete_profile(Database& db, const std::string& profile_id) {
  Result<std::vector<json>> rows =
      db.query_rows("SELECT is_default FROM optimisation_profiles WHERE id = ?1", {profile_id});
  if (!rows) return rows.error();
  if (rows->empty()) return Error(kProfileNotFound);
  if (rows->front()["is_default"] == 1) return Error(kBuiltInProfileKept);
  Result<uint64_t> deleted = db.execute_sql("DELETE FROM optimisation_profiles WHERE id = ?1", {profile_id});
  if (!deleted) return deleted.error();
  if (*deleted == 0) return Error(kProfileNotFound);
  return {};
}

Result<std::string> profile_tweak_ids_text(Database& db, const std::string& profile_id) {
  Result<std::vector<json>> rows =
      db.query_rows("SELECT tweak_ids FROM optimisation_profiles WHERE id = ?1", {profile_id});
  if (!rows) return rows.error();
  if (rows->empty()) return Error(kProfileNotFound);
  const json& ids = rows->front()["tweak_ids"];
  if (!ids.is_string()) return Error(kProfileNotFound);
  return ids.get<std::string>();
}

Result<std::vector<ProfileRecord>> get_optimisation_profiles(PoisonMutex<Database>& db) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  return list_profiles(**guard);
}

Result<void> create_optimisation_profile(PoisonMutex<Database>& db, Machine& machine, const std::string& name,
                                         const std::string& description, const std::vector<std::string>& tweak_ids) {
  if (auto checked = check_new_profile(name, description, tweak_ids); !checked) return checked.error();
  auto guard = db.lock();
  if (!guard) return guard.error();
  return insert_profile(**guard, {machine.uuids->new_uuid_v4(), name, description, tweak_ids,
                                  unix_seconds_now(*machine.clock)});
}

Result<void> delete_optimisation_profile(PoisonMutex<Database>& db, const std::string& profile_id) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  return delete_profile(**guard, profile_id);
}

Result<ProfileApplyCounts> apply_optimisation_profile(const TweakWorkplace& place, const std::string& profile_id) {
  Result<std::string> ids_text = [&]() -> Result<std::string> {
    auto guard = place.db.lock();
    if (!guard) return guard.error();
    return profile_tweak_ids_text(**guard, profile_id);
  }();
  if (!ids_text) return ids_text.error();
  const std::vector<std::string> ids = parse_tweak_ids(*ids_text);
  Result<RecordedRun> run = RecordedRun::open(place);
  if (!run) return run.error();
  const bool elevated = place.machine.elevation && place.machine.elevation->is_elevated();
  const ProfileApplyCounts counts = apply_tweak_ids(*place.machine.registry, elevated, ids, &*run);
  // A run the history refused before its first change changed nothing:
  // that is a failure, not a reply of counts.
  if (counts.applied == 0 && counts.failed == 0 && counts.not_tried > 0) return Error(counts.history_failure);
  return counts;
}

}  // namespace qb
