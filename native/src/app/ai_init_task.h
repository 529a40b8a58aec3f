#pragma once
// The assistant's start-up task.
#include "app/app.h"

namespace qb {

// Switches hardware monitoring on, then makes one load attempt on the
// blocking pool and reports the mode it settled in.
void ai_init_task(const AppHandle& app);

}  // namespace qb
