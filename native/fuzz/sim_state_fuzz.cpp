// The simulated machine's state files, read from any text: the input's
// first byte picks the area whose file it becomes, the rest is the file.
// The machine is then opened on it and read the ways the commands read it.
// The state is kept in memory (the text is handed over as the file would be
// read), so no file is written or removed per input.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz_support.h"
#include "hardware/hardware_monitor.h"
#include "system/power_plans.h"
#include "system/services.h"
#include "system/startup_apps.h"
#include "tweaks/tweak_listing.h"
#include "windows_tools/network_adapter.h"

namespace {

const char* const kAreas[] = {"machine", "registry", "power", "network", "services", "cleanup", "hardware",
                              "system_restore"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) return 0;
  static const std::filesystem::path data_dir = qb::fuzz::scratch_folder() / "data";
  const char* area = kAreas[data[0] % (sizeof kAreas / sizeof kAreas[0])];
  std::map<std::string, std::string> files{{area, std::string(reinterpret_cast<const char*>(data + 1), size - 1)}};

  // A file the machine refuses is a clean outcome; so is a value of the
  // wrong type that a reader reports by throwing (caught by the command
  // road, which answers with an error). Memory errors and undefined
  // behaviour are what this looks for.
  try {
    auto machine = qb::fuzz::open_machine_in_memory(data_dir, qb::SimSeed::Empty, std::move(files));
    if (!machine) return 0;
    (void)qb::record_json(qb::available_tweaks(*machine->registry));
    (void)qb::list_startup_apps(*machine->registry);
    (void)qb::list_power_plans(*machine->processes);
    (void)qb::list_services(*machine->processes);
    (void)qb::list_scheduled_tasks(*machine->processes);
    (void)qb::get_network_adapter_info(*machine->processes);
    auto monitor = std::make_shared<qb::PoisonMutex<qb::HardwareMonitor>>(machine);
    (void)qb::snapshot_locked(monitor);
  } catch (const std::exception&) {
  }
  return 0;
}
