#include "support/resetting_registry.h"

namespace qb::test {
namespace {

class ResettingKey : public RegistryKey {
 public:
  ResettingKey(ResettingRegistry& owner, std::unique_ptr<RegistryKey> target)
      : owner_(owner), target_(std::move(target)) {}

  Result<RegistryValue> query_value(const std::string& name) override { return target_->query_value(name); }
  Result<void> set_value(const std::string& name, const RegistryValue& value) override {
    Result<void> written = target_->set_value(name, value);
    if (!written) return written;
    owner_.written(name);
    if (auto replacement = owner_.replacement_for(name)) return target_->set_value(name, *replacement);
    return written;
  }
  Result<void> delete_value(const std::string& name) override { return target_->delete_value(name); }
  Result<std::vector<std::string>> sub_key_names() override { return target_->sub_key_names(); }
  Result<std::vector<NamedRegistryValue>> values() override { return target_->values(); }

 private:
  ResettingRegistry& owner_;
  std::unique_ptr<RegistryKey> target_;
};

}  // namespace

void ResettingRegistry::reset_writes_of(const std::string& value_name, const RegistryValue& replacement) {
  std::lock_guard<std::mutex> lock(mutex_);
  replacements_[value_name] = replacement;
}

std::optional<RegistryValue> ResettingRegistry::replacement_for(const std::string& value_name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = replacements_.find(value_name);
  if (it == replacements_.end()) return std::nullopt;
  return it->second;
}

void ResettingRegistry::after_writes_of(const std::string& value_name, std::function<void()> then) {
  std::lock_guard<std::mutex> lock(mutex_);
  after_writes_[value_name] = std::move(then);
}

void ResettingRegistry::written(const std::string& value_name) {
  std::function<void()> then;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = after_writes_.find(value_name);
    if (it != after_writes_.end()) then = it->second;
  }
  if (then) then();
}

Result<std::unique_ptr<RegistryKey>> ResettingRegistry::wrap(Result<std::unique_ptr<RegistryKey>> key) {
  if (!key) return key.error();
  return std::unique_ptr<RegistryKey>(std::make_unique<ResettingKey>(*this, std::move(*key)));
}

Result<std::unique_ptr<RegistryKey>> ResettingRegistry::open_key(RegistryHive hive, const std::string& path,
                                                                 RegistryAccess access) {
  return wrap(target_->open_key(hive, path, access));
}

Result<std::unique_ptr<RegistryKey>> ResettingRegistry::create_key(RegistryHive hive, const std::string& path,
                                                                   RegistryAccess access) {
  return wrap(target_->create_key(hive, path, access));
}

}  // namespace qb::test
