#pragma once
// The short hive names the registry tests write their cases with.
#include "platform/registry.h"

namespace qb::test {

inline constexpr auto LM = RegistryHive::LocalMachine;
inline constexpr auto CU = RegistryHive::CurrentUser;

}  // namespace qb::test
