#pragma once
#include <string>

#include "platform/process_runner.h"

namespace qb {

// Starts real programs on this computer: found through PATH (or only in
// one folder, when the runner is given one), standard input
// from /dev/null, both pipes drained with poll, the child in its own process
// group so that a time-out ends it with everything it started. Start errors
// read "{strerror} (os error {errno})". Each stream keeps at most
// kMaxCapturedBytes; the rest is read and dropped so the program never
// stalls on a full pipe.
class PosixProcessRunner : public ProcessRunner {
 public:
  static constexpr size_t kMaxCapturedBytes = 64u << 20;
  PosixProcessRunner() = default;
  // Bare names are looked up in `program_folder` alone.
  explicit PosixProcessRunner(std::string program_folder) : program_folder_(std::move(program_folder)) {}
  Result<ProcessOutput> run(const ProcessRequest& request) override;

 private:
  std::string program_folder_;
};

}  // namespace qb
