#pragma once
// A registry where another program (a policy refresh, a vendor tool) puts a
// value back right after every write of it, or where something else happens
// at that moment. Everything else is forwarded.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace qb::test {

class ResettingRegistry : public Registry {
 public:
  explicit ResettingRegistry(std::shared_ptr<Registry> target) : target_(std::move(target)) {}

  // Every later successful write of a value named `value_name` is followed at
  // once by a write of `replacement`.
  void reset_writes_of(const std::string& value_name, const RegistryValue& replacement);
  std::optional<RegistryValue> replacement_for(const std::string& value_name);
  // Every later successful write of a value named `value_name` is followed
  // at once by `then` (before any replacement).
  void after_writes_of(const std::string& value_name, std::function<void()> then);
  void written(const std::string& value_name);

  Result<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, const std::string& path,
                                                RegistryAccess access) override;
  Result<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive, const std::string& path,
                                                  RegistryAccess access) override;

 private:
  Result<std::unique_ptr<RegistryKey>> wrap(Result<std::unique_ptr<RegistryKey>> key);

  std::shared_ptr<Registry> target_;
  std::mutex mutex_;
  std::map<std::string, RegistryValue> replacements_;
  std::map<std::string, std::function<void()>> after_writes_;
};

}  // namespace qb::test
