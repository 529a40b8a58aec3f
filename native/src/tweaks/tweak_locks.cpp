#include "tweaks/tweak_locks.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "tweaks/tweak_catalog.h"

namespace qb {

std::unique_lock<std::mutex> lock_tweak(std::string_view tweak_id) {
  // Callers lock only ids found in the catalogue, so the table stays as
  // small as the catalogue. Entries are never removed: a lock handed out
  // stays valid.
  static std::mutex table_mutex;
  static std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> table;
  std::mutex* lock = nullptr;
  {
    std::lock_guard guard(table_mutex);
    auto it = table.find(tweak_id);
    if (it == table.end()) it = table.emplace(std::string(tweak_id), std::make_unique<std::mutex>()).first;
    lock = it->second.get();
  }
  return std::unique_lock<std::mutex>(*lock);
}

std::vector<std::unique_lock<std::mutex>> lock_tweaks(const std::vector<std::string>& ids) {
  std::set<std::string> known;
  for (const auto& id : ids) {
    if (auto tweak = find_tweak(id)) known.insert(std::string(tweak->id));
  }
  std::vector<std::unique_lock<std::mutex>> locks;
  for (const auto& id : known) locks.push_back(lock_tweak(id));
  return locks;
}

}  // namespace qb
