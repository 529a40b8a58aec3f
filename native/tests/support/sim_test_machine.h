#pragma once
// Small simulated machines for tests: a temporary data folder, and either the
// full first-start seed or empty areas the test fills with exactly what its
// case needs.
#include <memory>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "platform/registry.h"
#include "platform/sim/sim_machine.h"
#include "support/scratch_dir.h"

namespace qb::test {

struct SimTestMachineOptions {
  SimSeed seed = SimSeed::Empty;
  bool install_areas = false;  // the tool areas of sim_area_list.cpp
  bool elevated = true;
  std::shared_ptr<Clock> clock;  // null: the computer's clock
  std::shared_ptr<UuidGenerator> uuids;
};

// The temp folder of the seeded machine's user.
inline constexpr const char* kUserTempDir = "C:\\Users\\User\\AppData\\Local\\Temp";

// A new PC as the app first finds it: the full seed and every tool area.
inline SimTestMachineOptions seeded_machine() {
  SimTestMachineOptions o;
  o.seed = SimSeed::Defaults;
  o.install_areas = true;
  return o;
}

// Runs a tool on `m`; fails the test if it could not start.
ProcessOutput run_tool(Machine& m, const std::string& program, std::vector<std::string> args);

class SimTestMachine {
 public:
  explicit SimTestMachine(const SimTestMachineOptions& options = {});

  SimMachine& machine() { return *machine_; }
  std::shared_ptr<SimMachine> shared() { return machine_; }
  const std::filesystem::path& data_dir() const { return dir_.path(); }

  // Opens a second machine on the same data folder, as a restart would.
  std::shared_ptr<SimMachine> reopen() const;

  // Writes a value, creating its key; fails the test on error.
  void set_value(RegistryHive hive, const std::string& path, const std::string& name, const RegistryValue& value);
  void set_elevated(bool elevated);
  void set_variable(const std::string& name, const std::string& value);
  // Adds a tool answered by `fn`.
  void add_tool(const std::string& program, SimFunctionTool::Fn fn);

 private:
  ScratchDir dir_;
  SimTestMachineOptions options_;
  std::shared_ptr<SimMachine> machine_;
};

}  // namespace qb::test
