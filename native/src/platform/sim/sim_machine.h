#pragma once
// The simulated Windows 11 machine the program runs on where Windows is not.
//
// State lives in `{data_dir}/simulated-windows/`: one JSON file per area
// (see sim_state.h) and a `drives/` folder holding the sandboxed drives
// (`drives/c/Windows/Temp` is C:\Windows\Temp). Windows paths given to the
// machine's FileSystem land there, never anywhere else on this computer.
// Name resolution is simulated: nothing goes to the network.
//
// Extending the machine with a tool area (power, network, services, cleanup
// folders, hardware scripts):
//   1. In your own files under platform/sim/<area>/, write
//        Result<void> install_sim_<area>(SimSetup& setup);
//      It calls setup.state->define_area("<area>", seed) with a function that
//      fills the document of a freshly seeded PC, and registers the area's
//      programs with setup.tools->add_tool("powercfg", ...) and PowerShell
//      scripts with setup.tools->add_powershell_handler(...). Tools reach the
//      area's document through SimContext::state (view/update), and may read
//      or write the registry, environment and files through the SimContext.
//      Seed files for the sandbox go in when setup.first_start is true, e.g.
//      std::filesystem::path p = setup.machine.files->host_path("C:\\Windows\\Temp");
//   2. Add one call in sim_area_list.cpp, on the line reserved for the area.
// Documents must tolerate missing members (tests start areas empty).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/sim/sim_state.h"
#include "platform/sim/sim_tools.h"
#include "util/result.h"

namespace qb {

class SandboxPaths;

struct SimOptions {
  SimSeed seed = SimSeed::Defaults;
  // Installs the tool areas of sim_area_list.cpp. Tests that want a bare
  // machine with only their own tools turn it off.
  bool install_areas = true;
  // Replacements for the computer's clock and random identifiers (tests);
  // null keeps the real ones. Tools see the same ones.
  std::shared_ptr<Clock> clock;
  std::shared_ptr<UuidGenerator> uuids;
  bool sync_writes = true;  // see SimState::open
  // The state's area files as texts, kept in memory (SimState::in_memory);
  // none keeps the state in its folder. The simulated drives stay on disk.
  std::optional<std::map<std::string, std::string>> state_in_memory;
};

// What an area installer works with. `machine` is complete except for the
// process runner; `first_start` is true when the sandbox drives were just
// made, so an area may put seed files there (only under SimSeed::Defaults).
struct SimSetup {
  std::shared_ptr<SimState> state;
  std::shared_ptr<SimToolTable> tools;
  SimSeed seed = SimSeed::Defaults;
  SimContext machine;
  bool first_start = false;
};

// The machine with its simulation handles, for tests and tool areas.
struct SimMachine : Machine {
  std::shared_ptr<SimState> state;
  std::shared_ptr<SimToolTable> tools;
  std::shared_ptr<SandboxPaths> paths;
  SimContext context() const;
};

Result<std::shared_ptr<SimMachine>> open_sim_machine(const std::filesystem::path& data_dir,
                                                     const SimOptions& options);

// The program's default machine on this computer.
Result<std::shared_ptr<Machine>> open_simulated_machine(const std::filesystem::path& data_dir);

// The areas of sim_area_list.cpp.
Result<void> install_sim_areas(SimSetup& setup);

// Name of the machine's own area: {"elevated": bool, "os": {...}, "user": ...}.
inline constexpr const char* kSimMachineArea = "machine";
inline constexpr const char* kSimRegistryArea = "registry";

}  // namespace qb
