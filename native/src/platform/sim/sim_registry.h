#pragma once
// The simulated registry: both hives in the "registry" area of the machine
// state, written to disk after every change.
//
// Document layout: {"HKEY_LOCAL_MACHINE": node, "HKEY_CURRENT_USER": node},
// node = {"keys": {name: node, ...}, "values": [{"name", "type", "hex"}, ...]}
// with the value's raw bytes as lower-case hex. Values stay in creation
// order; sub-keys are listed in registry_name_less order.
//
// Without elevation, opening or creating an HKEY_LOCAL_MACHINE key for
// anything but reading fails with error 5, as for a standard user.
#include <memory>

#include "platform/elevation.h"
#include "platform/registry.h"
#include "platform/sim/sim_state.h"

namespace qb {

class SimRegistry : public Registry {
 public:
  SimRegistry(std::shared_ptr<SimState> state, std::shared_ptr<Elevation> elevation)
      : state_(std::move(state)), elevation_(std::move(elevation)) {}

  Result<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, const std::string& path,
                                                RegistryAccess access) override;
  Result<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive, const std::string& path,
                                                  RegistryAccess access) override;

 private:
  std::shared_ptr<SimState> state_;
  std::shared_ptr<Elevation> elevation_;
};

// The registry area's seed: the keys and values of a fresh Windows 11 PC.
void seed_sim_registry(json& doc);
// The document layout above, each node checked down to its deepest key.
SimShape sim_registry_shape();

}  // namespace qb
