#include "hardware/hardware_query.h"

#include "util/text.h"

namespace qb {

std::optional<QueryOutput> run_hardware_query(ProcessRunner& runner, const std::string& program,
                                              const std::vector<std::string>& args,
                                              std::chrono::milliseconds time_limit, bool* ended_at_limit) {
  const ProcessRequest request{program, args, time_limit};
  auto ran = runner.run(request);
  if (ended_at_limit) *ended_at_limit = !ran && ended_at_time_limit(ran.error(), request);
  if (!ran) return std::nullopt;
  return QueryOutput{ran->exit_code, utf8_lossy(ran->stdout_bytes)};
}

std::optional<std::string> run_powershell_query(ProcessRunner& runner, const std::string& script,
                                                std::chrono::milliseconds time_limit, bool* ended_at_limit) {
  auto ran = run_hardware_query(runner, "powershell", {"-NoProfile", "-Command", script}, time_limit, ended_at_limit);
  if (!ran) return std::nullopt;
  return std::move(ran->text);
}

}  // namespace qb
