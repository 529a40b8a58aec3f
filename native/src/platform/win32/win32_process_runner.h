#pragma once
#include <string>

#include "platform/process_runner.h"

namespace qb {

// Starts Windows tools by their absolute System32 path (never a search of
// the current or application folder, never cmd.exe), CREATE_NO_WINDOW,
// standard input from NUL, both pipes read by their own threads, and the
// process inside a job object so a time-out ends it with its children.
// Processes it leaves behind when it exits are ended too, since they would
// hold the output pipes open.
class Win32ProcessRunner : public ProcessRunner {
 public:
  // Tools come from the System32 folder.
  Win32ProcessRunner();
  // Tools come from `tool_folder` alone (tests start their own programs).
  explicit Win32ProcessRunner(std::wstring tool_folder);
  Result<ProcessOutput> run(const ProcessRequest& request) override;

 private:
  std::wstring tool_folder_;  // with a closing backslash
};

// The absolute path a bare tool name is started from: PowerShell from its
// own folder below `tool_folder`, every other name as
// "{tool_folder}{name}.exe" (".exe" not doubled). `tool_folder` ends with a
// backslash.
std::wstring windows_tool_path(const std::wstring& tool_folder, const std::string& program);

}  // namespace qb
