#pragma once
// The simulated machine's cleanup leftovers and recycle bin.
//
// Document of the "cleanup" area (members optional):
//   "recycle_bin": [{"name", "size"}]
// The leftover files themselves live in the sandboxed drive C:, put there
// only when the sandbox is new, so a restart does not refill what the user
// cleaned.
#include "platform/process_runner.h"
#include "platform/sim/sim_machine.h"

namespace qb {

inline constexpr const char* kSimCleanupArea = "cleanup";

void seed_sim_cleanup(json& doc);

Result<void> install_sim_cleanup(SimSetup& setup);

class FileSystem;

// Creates the leftover files, each with its seeded length; "{profile}"
// paths go below `profile` ("C:\Users\User").
Result<void> seed_sim_cleanup_files(FileSystem& files, const std::string& profile);

// The recycle-bin scripts: the bin's item count and total size (a line
// each), and emptying it.
ProcessOutput sim_recycle_bin_contents(const SimContext& machine);
ProcessOutput sim_clear_recycle_bin(const SimContext& machine);

}  // namespace qb
