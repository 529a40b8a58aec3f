#include "shell/page_invoke.h"

#include <utility>

namespace qb {

void handle_page_invoke(const AppContext& context, const CommandRoad& commands, const std::string& window_label,
                        Invocation inv) {
  // The program's own commands carry no permission manifest and go straight
  // to the dispatcher, which refuses unknown names itself.
  if (is_facility_command(inv.command) &&
      !facility_command_allowed(context.permissions, window_label, inv.command)) {
    if (inv.respond) inv.respond(InvokeOutcome{false, command_not_allowed_text(inv.command)});
    return;
  }
  commands(std::move(inv));
}

}  // namespace qb
