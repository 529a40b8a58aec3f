#pragma once
// The program's setup as a window host runs it: once its windows exist, with
// the host that shows them. The wiring above the hosts decides what setup
// is; the hosts only choose when it runs and how its failure is shown.
#include <functional>
#include <memory>

#include "shell/window_host.h"
#include "util/result.h"

namespace qb {

// The error is the fatal report, ready to show as it stands.
using SetupStep = std::function<Result<void>(const std::shared_ptr<WindowHost>& windows)>;

}  // namespace qb
