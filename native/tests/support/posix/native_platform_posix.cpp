#include <signal.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process_runner.h"
#include "support/native_platform.h"
#include "support/sim_test_machine.h"

namespace qb::test {
namespace {

// A killed child that its new parent has not reaped yet counts as ended.
bool is_ended(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

}  // namespace

std::unique_ptr<ProcessRunner> runner_for_test_programs() {
  return std::make_unique<PosixProcessRunner>(QB_TEST_PROGRAMS_DIR);
}

std::string missing_program_text() { return "No such file or directory (os error 2)"; }

bool process_ended(uint64_t pid, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!is_ended(static_cast<pid_t>(pid))) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::unique_ptr<FileSystem> native_file_system() { return std::make_unique<PosixFileSystem>(); }

std::string native_path(const std::filesystem::path& path) { return path.string(); }

bool folder_links_are_removable() { return true; }

void make_folder_link(const std::filesystem::path& link, const std::filesystem::path& target) {
  std::filesystem::create_directory_symlink(target, link);
}

namespace {

class SimScratchRegistry : public ScratchRegistry {
 public:
  Registry& registry() override { return *sim_.machine().registry; }
  const std::string& base() const override { return base_; }

 private:
  SimTestMachine sim_;
  std::string base_ = "Software\\Quillbright tests\\run";
};

}  // namespace

std::unique_ptr<ScratchRegistry> make_scratch_registry() { return std::make_unique<SimScratchRegistry>(); }

}  // namespace qb::test
