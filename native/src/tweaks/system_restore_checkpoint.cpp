#include "tweaks/system_restore_checkpoint.h"

#include <chrono>

#include "util/unicode_text.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

// System Restore can take minutes on a busy disk; the limit only guards
// against a hung tool.
constexpr std::chrono::milliseconds kCheckpointTimeLimit{std::chrono::minutes(5)};

std::string without_powershell_quotes(std::string_view name) {
  // Removing whole code points of valid UTF-8 can never join the remaining
  // bytes into a new quote character.
  const std::string text = utf8_lossy(name);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') continue;
    if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size()) {
      const unsigned char third = static_cast<unsigned char>(text[i + 2]);
      if (third >= 0x98 && third <= 0x9B) {
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Checkpoint-Computer succeeds without making a point when one was made
// within the last day (the default creation frequency), and says so only as
// a warning record, which PowerShell prints as a line starting "WARNING:".
// That is the command's only warning.
bool warned(std::string_view text) {
  size_t line = 0;
  while (line < text.size()) {
    const size_t end = text.find('\n', line);
    if (trim_white_space(text.substr(line, end - line)).starts_with("WARNING:")) return true;
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return false;
}

}  // namespace

std::string checkpoint_command(std::string_view name) {
  return "Checkpoint-Computer -Description 'Quillbright: " + without_powershell_quotes(name) +
         "' -RestorePointType 'MODIFY_SETTINGS'";
}

std::string create_windows_restore_point(ProcessRunner& processes, std::string_view name) {
  // Only exit code 0 means Windows took the request; a warning beside it
  // means it made no point.
  auto ran = run_windows_tool(processes, kPowerShell, powershell_args(checkpoint_command(name)), kCheckpointTimeLimit);
  if (!ran || ran->exit_code != 0) return kCheckpointUnavailableMessage;
  if (warned(ran->output) || warned(ran->errors)) return kCheckpointSkippedMessage;
  return kCheckpointCreatedMessage;
}

}  // namespace qb
