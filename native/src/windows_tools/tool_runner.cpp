#include "windows_tools/tool_runner.h"

#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {

Result<ToolRun> run_windows_tool(ProcessRunner& runner, const std::string& program,
                                 const std::vector<std::string>& args, std::chrono::milliseconds time_limit) {
  auto ran = runner.run(ProcessRequest{program, args, time_limit});
  if (!ran) return ran.error();
  return ToolRun{ran->exit_code, utf8_lossy(ran->stdout_bytes), utf8_lossy(ran->stderr_bytes)};
}

Result<std::string> run_listing_tool(ProcessRunner& runner, const std::string& program,
                                     const std::vector<std::string>& args, std::chrono::milliseconds time_limit) {
  auto ran = run_windows_tool(runner, program, args, time_limit);
  if (!ran) return ran.error();
  if (ran->exit_code == 0 || has_non_white_space(ran->output)) return std::move(ran->output);
  return Error(trim_white_space_copy(ran->errors));
}

Result<std::string> run_action_tool(ProcessRunner& runner, const std::string& program,
                                    const std::vector<std::string>& args, std::chrono::milliseconds time_limit) {
  auto ran = run_windows_tool(runner, program, args, time_limit);
  if (!ran) return ran.error();
  if (ran->exit_code == 0) return std::move(ran->output);
  std::string err = trim_white_space_copy(ran->errors);
  if (!err.empty()) return Error(std::move(err));
  std::string printed = trim_white_space_copy(ran->output);
  if (!printed.empty()) return Error(std::move(printed));
  // A silent failure still needs a text the page can show.
  return Error(program + " exited with code " + decimal(ran->exit_code));
}

std::vector<std::string> powershell_args(std::string script) {
  return {"-NoProfile", "-Command", std::move(script)};
}

std::optional<QueryOutput> run_query_tool(ProcessRunner& runner, const std::string& program,
                                          const std::vector<std::string>& args, std::chrono::milliseconds time_limit,
                                          bool* ended_at_limit) {
  auto ran = run_windows_tool(runner, program, args, time_limit);
  if (ended_at_limit) *ended_at_limit = !ran && ended_at_time_limit(ran.error(), program, time_limit);
  if (!ran) return std::nullopt;
  return QueryOutput{ran->exit_code, std::move(ran->output)};
}

std::optional<std::string> run_powershell_query(ProcessRunner& runner, const std::string& script,
                                                std::chrono::milliseconds time_limit, bool* ended_at_limit) {
  auto ran = run_query_tool(runner, kPowerShell, powershell_args(script), time_limit, ended_at_limit);
  if (!ran) return std::nullopt;
  return std::move(ran->text);
}

}  // namespace qb
