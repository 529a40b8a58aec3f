#include "tweaks/optimisation_profiles.h"

#include "platform/uuid_generator.h"
#include "tweaks/profile_tweaks.h"
#include "tweaks/row_stamp.h"
#include "util/name_text.h"

namespace qb {

Result<std::vector<json>> list_profiles(Database& db) {
  return db.query_rows(
      "SELECT id, name, description, is_default, is_custom, tweak_ids, created_at, updated_at, "
      "created_by FROM optimisation_profiles ORDER BY is_default DESC, updated_at DESC",
      {});
}

Result<void> insert_profile(Database& db, const NewProfile& profile) {
  Result<uint64_t> inserted = db.execute_sql(
      "INSERT INTO optimisation_profiles (id, name, description, is_default, is_custom, tweak_ids, "
      "created_at, updated_at, created_by) VALUES (?1, ?2, ?3, 0, 1, ?4, ?5, ?6, 'user')",
      {profile.id, profile.name, profile.description, tweak_ids_text(profile.tweak_ids), profile.now,
       profile.now});
  if (!inserted) return inserted.error();
  return {};
}

Result<void> delete_profile(Database& db, const std::string& profile_id) {
  Result<uint64_t> deleted = db.execute_sql("DELETE FROM optimisation_profiles WHERE id = ?1", {profile_id});
  if (!deleted) return deleted.error();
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

Result<std::vector<json>> get_optimisation_profiles(PoisonMutex<Database>& db) {
  auto guard = db.lock();
  if (!guard) return guard.error();
  return list_profiles(**guard);
}

Result<void> create_optimisation_profile(PoisonMutex<Database>& db, Machine& machine, const std::string& name,
                                         const std::string& description, const std::vector<std::string>& tweak_ids) {
  if (auto checked = check_name("Profile", name); !checked) return checked.error();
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

Result<json> apply_optimisation_profile(PoisonMutex<Database>& db, Machine& machine, const std::string& profile_id) {
  Result<std::string> ids_text = [&]() -> Result<std::string> {
    auto guard = db.lock();
    if (!guard) return guard.error();
    return profile_tweak_ids_text(**guard, profile_id);
  }();
  if (!ids_text) return ids_text.error();
  return profile_apply_json(apply_tweak_ids(*machine.registry, parse_tweak_ids(*ids_text)));
}

}  // namespace qb
