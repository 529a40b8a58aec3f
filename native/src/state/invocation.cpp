/*
 * Builds the refusal text for calls whose JSON arguments nest too deeply.
 */
#include "state/invocation.h"

#include "util/json_reader.h"
#include "util/name_text.h"

namespace qb {

// The command name goes through echoed_name before joining the message.
std::string arguments_too_deep_text(const std::string& name) {
  return "invalid args for command `" + echoed_name(name) + "`: " + json_too_deep_text();
}

}  // namespace qb
