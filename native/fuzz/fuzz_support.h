#pragma once
// What several fuzz targets share: a scratch folder that goes away with the
// process, and a clock that skips waits, so a command that samples for
// half a second costs nothing here.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/sim/sim_machine.h"

namespace qb::fuzz {

// A new empty folder under the system's temporary folder, removed at exit.
std::filesystem::path scratch_folder();

class SkippingClock : public Clock {
 public:
  std::chrono::system_clock::time_point utc_now() override;
  uint64_t filetime_now() override;
  std::chrono::steady_clock::time_point monotonic_now() override;
  void sleep_for(std::chrono::milliseconds duration) override;

 private:
  // Commands sleep on several threads at once.
  std::atomic<int64_t> skipped_ns_{0};
};

// A simulated machine in `data_dir` that never waits and never syncs.
std::shared_ptr<SimMachine> open_machine(const std::filesystem::path& data_dir, SimSeed seed);

// The same with its state in memory, `files` (area -> text) standing for
// the state files it starts from: nothing is written per input.
std::shared_ptr<SimMachine> open_machine_in_memory(const std::filesystem::path& data_dir, SimSeed seed,
                                                   std::map<std::string, std::string> files);

}  // namespace qb::fuzz
