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

}  // namespace qb::test
