#include "platform/process_runner.h"

#include "util/text.h"

namespace qb {

std::string process_time_limit_text(const std::string& program, std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  std::string amount;
  if (ms % 1000 == 0) {
    amount = counted(static_cast<uint64_t>(ms / 1000), "second", "seconds");
  } else {
    amount = std::to_string(ms) + " ms";
  }
  return program + " did not finish within " + amount + " and was ended";
}

bool ended_at_time_limit(const Error& error, const std::string& program, std::chrono::milliseconds limit) {
  return error.text == process_time_limit_text(program, limit);
}

}  // namespace qb
