#include "hardware/motherboard_info.h"

#include "hardware/hardware_scripts.h"
#include "platform/registry_value_text.h"

namespace qb {

std::string read_bios_value(Registry& registry, const std::string& name) {
  auto key = registry.open_key(RegistryHive::LocalMachine, hardware_scripts::kBiosKey, RegistryAccess::Read);
  if (!key) return "Unknown";
  auto value = (*key)->query_value(name);
  if (!value) return "Unknown";
  return registry_string_text(*value).value_or("Unknown");
}

MotherboardInfo read_motherboard_info(Registry& registry) {
  MotherboardInfo board;
  board.manufacturer = read_bios_value(registry, "BaseBoardManufacturer");
  board.model = read_bios_value(registry, "BaseBoardProduct");
  board.bios_version = read_bios_value(registry, "BIOSVersion");
  return board;
}

}  // namespace qb
