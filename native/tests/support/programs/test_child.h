#pragma once
// What the test child program needs from the system it runs on.
#include <cstdint>
#include <string>
#include <vector>

namespace qb::test_child {

// Standard output and error take bytes as given (no line-end translation).
void use_binary_streams();
// The arguments after the program's name, as UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);
// Starts a copy of this program that sleeps for good; its process id, or 0.
uint64_t start_sleeping_copy(const char* self);
uint64_t own_process_id();
[[noreturn]] void sleep_for_good();
// Takes the system's own exclusive lock on the file at `path` (flock on
// POSIX, LockFileEx on its first byte on Windows), waiting as long as it
// takes, and keeps it until the process ends; false when it cannot.
bool hold_file_lock(const std::string& path);

}  // namespace qb::test_child
