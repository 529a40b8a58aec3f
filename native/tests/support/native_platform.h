#pragma once
// The real platform layer of the system the tests run on (POSIX on Linux,
// Win32 on Windows), for the tests that hold every implementation to the
// same contract. Each system's half lives in posix/ or win32/ beside this
// file; the build picks one.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/process_runner.h"
#include "platform/registry.h"

namespace qb::test {

// A runner that finds bare program names in the folder of the test
// programs (where qb-test-child is built) instead of the system's.
std::unique_ptr<ProcessRunner> runner_for_test_programs();

// The start error of a program that does not exist, as this system words it.
std::string missing_program_text();

// True once the process has ended (waits up to `patience`).
bool process_ended(uint64_t pid, std::chrono::milliseconds patience);

// The file system as the cleanup sees it here.
std::unique_ptr<FileSystem> native_file_system();

// The path text the file system takes for a host path.
std::string native_path(const std::filesystem::path& path);

// Makes `link` a link to the folder `target`: a junction on Windows, a
// symbolic link elsewhere. Throws when the system refuses.
void make_folder_link(const std::filesystem::path& link, const std::filesystem::path& target);

// Whether a folder link can be removed as a link here. Not under Wine: its
// links are the host's symbolic links, and a handle to one leads to the
// target, so removing the link is refused as removing a folder that is not
// empty (the target stays either way).
bool folder_links_are_removable();

// A registry the contract tests may write to, below the key path base() in
// either hive: a fresh simulated registry on Linux, the real one on Windows
// (where the key is removed again, with everything below it, when the
// holder goes).
class ScratchRegistry {
 public:
  virtual ~ScratchRegistry() = default;
  virtual Registry& registry() = 0;
  // "Software\Quillbright tests\{random}", owned by this holder alone.
  virtual const std::string& base() const = 0;
};

std::unique_ptr<ScratchRegistry> make_scratch_registry();

}  // namespace qb::test
