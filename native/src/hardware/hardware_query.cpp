#include "hardware/hardware_query.h"

#include "system/windows_tools/tool_runner.h"

namespace qb {

std::optional<QueryOutput> run_hardware_query(ProcessRunner& runner, const std::string& program,
                                              const std::vector<std::string>& args,
                                              std::chrono::milliseconds time_limit) {
  auto ran = run_windows_tool(runner, program, args, time_limit);
  if (!ran) return std::nullopt;
  return QueryOutput{ran->exit_code, std::move(ran->output)};
}

std::optional<std::string> run_powershell_query(ProcessRunner& runner, const std::string& script,
                                                std::chrono::milliseconds time_limit) {
  auto ran = run_hardware_query(runner, kPowerShell, powershell_args(script), time_limit);
  if (!ran) return std::nullopt;
  return std::move(ran->text);
}

}  // namespace qb
