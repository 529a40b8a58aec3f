#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include "test_child.h"

extern char** environ;

namespace qb::test_child {

void use_binary_streams() {}

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

uint64_t start_sleeping_copy(const char* self) {
  char* argv[] = {const_cast<char*>(self), const_cast<char*>("sleep"), nullptr};
  pid_t pid = 0;
  // The program's own file, not `self`: the runner passes the bare name as
  // argv[0], which would be looked up in the current folder.
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return 0;
  return static_cast<uint64_t>(pid);
}

uint64_t own_process_id() { return static_cast<uint64_t>(::getpid()); }

void sleep_for_good() {
  for (;;) ::pause();
}

bool hold_file_lock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
}

}  // namespace qb::test_child
