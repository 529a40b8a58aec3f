#include "tweaks/registry_access.h"

#include "platform/registry_value_text.h"
#include "tweaks/registry_path.h"
#include "tweaks/tweak_definition.h"

namespace qb {

Result<std::string> read_registry_value(Registry& registry, std::string_view path,
                                        std::string_view value_name) {
  auto key = registry.open_key(registry_hive_for_reading(path), std::string(registry_sub_key(path)),
                               RegistryAccess::Read);
  if (!key) return key.error();
  Result<RegistryValue> value = (*key)->query_value(std::string(value_name));
  if (!value) return std::string(kNotSet);
  return tweak_value_text(*value).value_or(std::string(kNotSet));
}

Result<void> write_registry_value(Registry& registry, std::string_view path,
                                  std::string_view value_name, std::string_view type_name,
                                  std::string_view value_text) {
  auto key = registry.create_key(registry_hive_for_writing(path),
                                 std::string(registry_sub_key(path)), RegistryAccess::AllAccess);
  if (!key) return key.error();
  Result<RegistryValue> value = registry_value_from_text(type_name, value_text);
  if (!value) return value.error();
  return (*key)->set_value(std::string(value_name), *value);
}

Result<void> delete_registry_value(Registry& registry, std::string_view path,
                                   std::string_view value_name) {
  auto key = registry.open_key(registry_hive_for_writing(path), std::string(registry_sub_key(path)),
                               RegistryAccess::SetValue);
  if (!key) return key.error().kind == ErrorKind::NotFound ? Result<void>() : Result<void>(key.error());
  Result<void> deleted = (*key)->delete_value(std::string(value_name));
  if (!deleted && deleted.error().kind == ErrorKind::NotFound) return {};
  return deleted;
}

}  // namespace qb
