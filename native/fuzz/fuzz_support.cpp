#include "fuzz_support.h"

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace qb::fuzz {
namespace {

std::mutex g_mutex;
std::vector<std::filesystem::path>* g_folders = nullptr;

void remove_folders() {
  std::lock_guard lock(g_mutex);
  if (!g_folders) return;
  for (const auto& f : *g_folders) {
    std::error_code ignored;
    std::filesystem::remove_all(f, ignored);
  }
}

}  // namespace

std::filesystem::path scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qb-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  std::lock_guard lock(g_mutex);
  if (!g_folders) {
    g_folders = new std::vector<std::filesystem::path>;
    std::atexit(remove_folders);
  }
  g_folders->push_back(pattern);
  return pattern;
}

std::chrono::system_clock::time_point SkippingClock::utc_now() {
  return std::chrono::system_clock::now() +
         std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(skipped_ns_.load()));
}

uint64_t SkippingClock::filetime_now() { return filetime_from_utc(utc_now()); }

std::chrono::steady_clock::time_point SkippingClock::monotonic_now() {
  return std::chrono::steady_clock::now() + std::chrono::nanoseconds(skipped_ns_.load());
}

void SkippingClock::sleep_for(std::chrono::milliseconds duration) {
  skipped_ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

namespace {

std::shared_ptr<SimMachine> open_with(const std::filesystem::path& data_dir, SimOptions options) {
  options.clock = std::make_shared<SkippingClock>();
  options.sync_writes = false;
  auto machine = open_sim_machine(data_dir, options);
  return machine ? *machine : nullptr;
}

}  // namespace

std::shared_ptr<SimMachine> open_machine(const std::filesystem::path& data_dir, SimSeed seed) {
  SimOptions options;
  options.seed = seed;
  return open_with(data_dir, std::move(options));
}

std::shared_ptr<SimMachine> open_machine_in_memory(const std::filesystem::path& data_dir, SimSeed seed,
                                                   std::map<std::string, std::string> files) {
  SimOptions options;
  options.seed = seed;
  options.state_in_memory = std::move(files);
  return open_with(data_dir, std::move(options));
}

}  // namespace qb::fuzz
