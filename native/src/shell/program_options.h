#pragma once
// The program's command line: `quillbright [--serve [--port N]] [--no-dialogs]`.
#include <string>
#include <vector>

#include "util/result.h"

namespace qb {

struct ProgramOptions {
  // Serve the front end over loopback HTTP instead of opening windows.
  bool serve = false;
  // 0 picks a free port.
  int port = 0;
  // Fatal reports only on standard error, never in a message box (Windows).
  bool no_dialogs = false;
};

Result<ProgramOptions> parse_program_options(const std::vector<std::string>& args);

inline constexpr const char* kUsageText = "usage: quillbright [--serve [--port N]] [--no-dialogs]";

}  // namespace qb
