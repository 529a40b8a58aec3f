#pragma once
// Running an external program hidden, with its output captured.
//
// Contract shared by every implementation:
// - `program` is a bare name without a path ("powercfg", "powershell"); the
//   implementation finds it (on Windows in System32, never in the current or
//   the application folder; never through cmd.exe). Each argument reaches the
//   program as exactly one argument.
// - The program gets no console window, standard input at end of input, and
//   both output pipes are read at the same time, so a program that fills one
//   pipe while the other is unread cannot stall.
// - A run that lasts longer than `time_limit` is ended together with the
//   processes it started, and answered as an error naming the limit
//   (process_time_limit_text). Partial output is dropped.
// - A program that cannot be started answers the system's text and kind for
//   the failure; a missing program on Windows gives
//   "The system cannot find the file specified. (os error 2)" (NotFound).
// - Safe to call from several threads at once.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.h"

namespace qb {

inline constexpr std::chrono::milliseconds kDefaultProcessTimeLimit{60000};

struct ProcessRequest {
  std::string program;
  std::vector<std::string> args;
  std::chrono::milliseconds time_limit = kDefaultProcessTimeLimit;
};

struct ProcessOutput {
  uint32_t exit_code = 0;  // as GetExitCodeProcess gives it; on POSIX 128+signal for a signalled child
  std::string stdout_bytes;  // raw bytes, not decoded
  std::string stderr_bytes;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Returns only after the program (and, on a time-out, its children) ended.
  virtual Result<ProcessOutput> run(const ProcessRequest& request) = 0;
};

// "{program} did not finish within {limit} and was ended", the limit written
// as "60 seconds" for whole seconds and "250 ms" otherwise.
std::string process_time_limit_text(const std::string& program, std::chrono::milliseconds limit);

// Whether `error`, answered to a run of `program` with `limit`, says the run
// was ended at its time limit (rather than that the program could not start).
bool ended_at_time_limit(const Error& error, const std::string& program, std::chrono::milliseconds limit);

}  // namespace qb
