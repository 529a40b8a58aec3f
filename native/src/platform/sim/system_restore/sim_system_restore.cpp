#include "platform/sim/system_restore/sim_system_restore.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/elevation.h"
#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

// Windows skips a new checkpoint when one was made within this window and
// says so as a warning; the command still succeeds.
constexpr int64_t kCheckpointFrequencySeconds = 24 * 60 * 60;

// Byte length of the quote character at `i` that ends a single-quoted
// PowerShell string (U+0027 and U+2018 to U+201B), or 0.
size_t quote_length(const std::string& s, size_t i) {
  if (i >= s.size()) return 0;
  if (s[i] == '\'') return 1;
  if (i + 2 < s.size() && s.compare(i, 2, "\xE2\x80") == 0) {
    const unsigned char third = static_cast<unsigned char>(s[i + 2]);
    if (third >= 0x98 && third <= 0x9B) return 3;
  }
  return 0;
}

std::optional<std::string> parameter_value(const std::string& script, const std::string& parameter) {
  const std::string lowered = ascii_lower(script);
  const size_t at = lowered.find(ascii_lower(parameter) + " ");
  if (at == std::string::npos) return std::nullopt;
  size_t start = at + parameter.size() + 1;
  while (start < script.size() && script[start] == ' ') ++start;
  if (quote_length(script, start) > 0) {
    auto quoted = powershell_single_quoted(script, start);
    if (!quoted) return std::nullopt;
    return quoted->text;
  }
  const size_t end = script.find(' ', start);
  return script.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string error_record(const std::string& script, const std::string& message, const std::string& category,
                         const std::string& error_id) {
  const std::string line = std::string(trim_white_space(script));
  return "Checkpoint-Computer : " + message + "\r\nAt line:1 char:1\r\n+ " + line + "\r\n+ " +
         std::string(line.size(), '~') + "\r\n    + CategoryInfo          : " + category +
         "\r\n    + FullyQualifiedErrorId : " + error_id +
         ",Microsoft.PowerShell.Commands.CheckpointComputerCommand\r\n \r\n";
}

int64_t unix_now(Clock& clock) {
  return std::chrono::duration_cast<std::chrono::seconds>(clock.utc_now().time_since_epoch()).count();
}

Result<ProcessOutput> run_checkpoint(const SimContext& machine, const std::string& script) {
  if (machine.elevation && !machine.elevation->is_elevated()) {
    return sim_stderr(error_record(script, "This command cannot be run due to the error: Access is denied.",
                                   "PermissionDenied: (:) [Checkpoint-Computer], UnauthorizedAccessException",
                                   "CheckpointComputerAccessDenied"),
                      1);
  }
  const auto description = parameter_value(script, "-Description");
  const std::string type = parameter_value(script, "-RestorePointType").value_or("APPLICATION_INSTALL");
  if (!description) {
    return sim_stderr(error_record(script, "The string is missing the terminator: '.",
                                   "ParserError: (:) [], ParentContainsErrorRecordException",
                                   "TerminatorExpectedAtEndOfString"),
                      1);
  }
  const int64_t now = machine.clock ? unix_now(*machine.clock) : 0;
  bool enabled = false;
  bool too_soon = false;
  Result<void> stored = machine.state->update(kSimSystemRestoreArea, [&](json& doc) {
    enabled = doc.value("enabled", false);
    if (!enabled) return;
    json& checkpoints = doc["checkpoints"];
    if (!checkpoints.is_array()) checkpoints = json::array();
    int64_t sequence = 1;
    for (const json& c : checkpoints) {
      const int64_t made = c.value("creation_time", int64_t{0});
      if (now - made < kCheckpointFrequencySeconds && made <= now) too_soon = true;
      sequence = std::max(sequence, c.value("sequence_number", int64_t{0}) + 1);
    }
    if (too_soon) return;
    checkpoints.push_back({{"sequence_number", sequence},
                           {"description", *description},
                           {"restore_point_type", type},
                           {"creation_time", now}});
  });
  if (!stored) return stored.error();
  if (!enabled) {
    return sim_stderr(error_record(script,
                                   "This command cannot be run due to the error: The service cannot be started, "
                                   "either because it is disabled or because it has no enabled devices "
                                   "associated with it.",
                                   "InvalidOperation: (:) [Checkpoint-Computer], ManagementException",
                                   "ExceptionWhenSetSystemRestorePoint"),
                      1);
  }
  if (too_soon) {
    return sim_stdout(
        "WARNING: A new system restore point cannot be created because one has already been created within "
        "the past 1440 minutes. The frequency of restore point creation can be changed by creating the DWORD "
        "value 'SystemRestorePointCreationFrequency' under the registry key 'HKLM\\Software\\Microsoft\\Windows "
        "NT\\CurrentVersion\\SystemRestore'. The value of this registry key indicates the necessary time "
        "interval (in minutes) between two restore points creation. The default value is 1440 minutes (24 "
        "hours).\r\n");
  }
  return sim_stdout("");
}

}  // namespace

std::optional<QuotedText> powershell_single_quoted(const std::string& script, size_t start) {
  size_t i = start + quote_length(script, start);
  if (i == start) return std::nullopt;
  std::string text;
  while (i < script.size()) {
    const size_t q = quote_length(script, i);
    if (q == 0) {
      text.push_back(script[i++]);
      continue;
    }
    const size_t next = quote_length(script, i + q);
    if (next == 0) return QuotedText{text, i + q};
    // Two quote characters in a row stand for the second one.
    text.append(script, i + q, next);
    i += q + next;
  }
  return std::nullopt;
}

void seed_sim_system_restore(json& doc) {
  doc["enabled"] = true;
  doc["checkpoints"] = json::array();
}

Result<void> install_sim_system_restore(SimSetup& setup) {
  if (auto defined = setup.state->define_area(kSimSystemRestoreArea, seed_sim_system_restore); !defined) {
    return defined;
  }
  setup.tools->add_powershell_handler(PowerShellHandler{
      "Checkpoint-Computer",
      [](const std::string& script) {
        return ascii_lower(trim_white_space(script)).starts_with("checkpoint-computer ");
      },
      run_checkpoint,
  });
  return {};
}

}  // namespace qb
