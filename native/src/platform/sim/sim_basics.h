#pragma once
// The simulated machine's own facts from its "machine" area: elevation, the
// environment and known folders of the signed-in user, and name resolution
// from a table of known hosts (nothing leaves this computer).
#include <memory>

#include "platform/elevation.h"
#include "platform/environment.h"
#include "platform/name_resolver.h"
#include "platform/sim/sim_state.h"

namespace qb {

// Document of the "machine" area (members optional):
//   "elevated": bool (default true),
//   "user": text (default "User"),
//   "environment": {name: value},
//   "current_directory": Windows path relative paths resolve against
//                        (default "C:\Windows\System32"),
//   "online": bool (default true; false makes every name but localhost fail),
//   "hosts": {name: [address text, ...]} (other names resolve to a stable
//            address in 198.18.0.0/15, except single labels and ".invalid"),
//   "temperature_sensors": [{"label", "celsius"}],
//   "extra_volumes": [{"mount_point", "removable", "total_bytes", "free_bytes"}],
//   "open_files": [Windows path, ...] files running programs hold open, which
//                 cannot be deleted (sim_file_system.h)
void seed_sim_machine(json& doc);
// What each of those members must hold.
SimShape sim_machine_shape();

class SimElevation : public Elevation {
 public:
  explicit SimElevation(std::shared_ptr<SimState> state) : state_(std::move(state)) {}
  bool is_elevated() override;
  // Flips the switch in the state (persisted).
  Result<void> set_elevated(bool elevated);

 private:
  std::shared_ptr<SimState> state_;
};

class SimEnvironment : public Environment {
 public:
  explicit SimEnvironment(std::shared_ptr<SimState> state) : state_(std::move(state)) {}
  std::optional<std::string> variable(const std::string& name) override;
  Result<std::string> roaming_app_data() override;
  Result<std::string> local_app_data() override;
  Result<std::string> user_profile() override;
  Result<std::string> windows_folder() override;
  std::vector<std::string> program_files_folders() override;
  Result<std::string> temp_path() override;
  // Sets or, with none, removes a variable (persisted).
  Result<void> set_variable(const std::string& name, const std::optional<std::string>& value);

 private:
  std::string user();
  std::shared_ptr<SimState> state_;
};

class SimNameResolver : public NameResolver {
 public:
  explicit SimNameResolver(std::shared_ptr<SimState> state) : state_(std::move(state)) {}
  Result<std::vector<std::string>> resolve(const std::string& host_and_port) override;

 private:
  std::shared_ptr<SimState> state_;
};

}  // namespace qb
