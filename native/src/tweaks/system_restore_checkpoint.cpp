#include "tweaks/system_restore_checkpoint.h"

#include <chrono>

#include "system/windows_tools/tool_runner.h"
#include "util/unicode_text.h"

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

}  // namespace

std::string checkpoint_command(std::string_view name) {
  return "Checkpoint-Computer -Description 'Quillbright: " + without_powershell_quotes(name) +
         "' -RestorePointType 'MODIFY_SETTINGS'";
}

std::string create_windows_restore_point(ProcessRunner& processes, std::string_view name) {
  // The action rule: only exit code 0 means the checkpoint was made.
  if (run_action_tool(processes, kPowerShell, powershell_args(checkpoint_command(name)), kCheckpointTimeLimit))
    return "Snapshot saved and Windows restore point created";
  return "Snapshot saved (Windows System Restore unavailable or disabled)";
}

}  // namespace qb
