#pragma once
// The small Windows facilities: token elevation, environment and known
// folders, clocks, random identifiers and name resolution.
#include "platform/clock.h"
#include "platform/elevation.h"
#include "platform/environment.h"
#include "platform/name_resolver.h"
#include "platform/uuid_generator.h"

namespace qb {

class Win32Elevation : public Elevation {
 public:
  bool is_elevated() override;
};

class Win32Environment : public Environment {
 public:
  std::optional<std::string> variable(const std::string& name) override;
  Result<std::string> roaming_app_data() override;
  Result<std::string> local_app_data() override;
  Result<std::string> user_profile() override;
  Result<std::string> windows_folder() override;
  std::vector<std::string> program_files_folders() override;
  Result<std::string> temp_path() override;
};

class Win32Clock : public Clock {
 public:
  std::chrono::system_clock::time_point utc_now() override;
  uint64_t filetime_now() override;
  std::chrono::steady_clock::time_point monotonic_now() override;
  void sleep_for(std::chrono::milliseconds duration) override;
};

class Win32UuidGenerator : public UuidGenerator {
 public:
  std::string new_uuid_v4() override;
};

class Win32NameResolver : public NameResolver {
 public:
  Result<std::vector<std::string>> resolve(const std::string& host_and_port) override;
};

}  // namespace qb
