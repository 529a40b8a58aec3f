#pragma once
// The simulated machine's power schemes and its powercfg.
//
// Document of the "power" area (members optional):
//   "active": scheme GUID,
//   "schemes": [{"guid", "name", "description",
//                "settings": {subgroup: {setting: {"ac": n, "dc": n}}}}]
// in the order powercfg lists them. Subgroup and setting keys are Windows'
// GUIDs of the settings sim_power_data.h knows, however a command named
// them; a setting never written holds Windows' default.
#include "platform/process_runner.h"
#include "platform/sim/sim_machine.h"

namespace qb {

inline constexpr const char* kSimPowerArea = "power";

// Windows' three default schemes, Balanced active.
void seed_sim_power(json& doc);

Result<void> install_sim_power(SimSetup& setup);

// The simulated powercfg.exe: /l, /getactivescheme, /setactive,
// /duplicatescheme, /changename, /restoredefaultschemes, /setacvalueindex,
// /setdcvalueindex, /query. A subgroup or setting it does not know is
// refused, as Windows' powercfg refuses it. Output goes where powercfg puts
// it (everything on standard output), exit code 1 for any failure.
Result<ProcessOutput> run_sim_powercfg(const SimContext& machine, const ProcessRequest& request);

}  // namespace qb
