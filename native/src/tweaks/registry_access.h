#pragma once
// The only reads, writes and deletions of tweak values. Each call opens its
// key, works and closes it again; nothing is cached, so every answer reflects
// the registry at that moment.
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "util/result.h"

namespace qb {

// The value as text (see registry_value_text.h), or kNotSet when the key has
// no such value or the value is neither a number nor a string. Fails only when
// the key cannot be opened; nothing is created.
Result<std::string> read_registry_value(Registry& registry, std::string_view path,
                                        std::string_view value_name);

// Creates the key (and every missing key above it) and stores the value.
// Keys created stay even when the value text is refused.
Result<void> write_registry_value(Registry& registry, std::string_view path,
                                  std::string_view value_name, std::string_view type_name,
                                  std::string_view value_text);

// Makes sure the value is absent. A key or a value that does not exist
// leaves nothing to do and is no failure; any other failure (a key the
// program may not change) is reported, so a refused removal is not taken
// for a done one.
Result<void> delete_registry_value(Registry& registry, std::string_view path,
                                   std::string_view value_name);

}  // namespace qb
