#pragma once
// The one road from a page's invoke to the command table, shared by every
// window host: the permission check, then the dispatcher. The answer reaches
// the page as data through `inv.respond`: a JSON text that resolves the
// page's call, or the bare error text that rejects it.
#include <string>

#include "state/invocation.h"
#include "shell/app_context.h"

namespace qb {

void handle_page_invoke(const AppContext& context, const CommandRoad& commands, const std::string& window_label,
                        Invocation inv);

}  // namespace qb
