#pragma once
// Where the simulated machine's Windows paths live on this computer: drive
// X: is the folder `{drives}/x`, a UNC path \\server\share\... is
// `{drives}/unc/server/share/...`. Relative paths and paths without a drive
// resolve against the machine's current folder. ".." never climbs above a
// drive root, so every mapped path stays inside the sandbox. Names match
// existing entries without regard to case, as on Windows; names not found
// keep the case they were given in.
#include <filesystem>
#include <string>
#include <vector>

namespace qb {

struct WindowsPathParts {
  std::string root;  // "c" for a drive, "unc" for UNC paths
  std::vector<std::string> names;
};

// Splits and normalises a Windows path. `current_directory` is an absolute
// drive path used for relative paths.
WindowsPathParts parse_windows_path(const std::string& path, const std::string& current_directory);

class SandboxPaths {
 public:
  SandboxPaths(std::filesystem::path drives, std::string current_directory)
      : drives_(std::move(drives)), current_directory_(std::move(current_directory)) {}

  const std::filesystem::path& drives() const { return drives_; }
  std::filesystem::path to_host(const std::string& windows_path) const;

  // The same place as its drive's folder and the names below it, for
  // opening it one name at a time.
  struct HostParts {
    std::filesystem::path drive;
    std::vector<std::string> names;
  };
  HostParts to_host_parts(const std::string& windows_path) const;

 private:
  std::filesystem::path drives_;
  std::string current_directory_;
};

}  // namespace qb
