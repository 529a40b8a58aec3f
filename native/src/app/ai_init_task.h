#pragma once
// The assistant's part of start-up: its engine and its start-up task.
#include <memory>

#include "state/app.h"

namespace qb {

struct AiEngine;
struct AppState;
struct Machine;

// The engine setup shares through AppState.
std::shared_ptr<AiEngine> make_ai_engine(const App& app, const Machine& machine);

// Switches hardware monitoring on, then makes one load attempt on the
// blocking pool and reports the mode it settled in.
void ai_init_task(const AppHandle& app);

// The start-up task's first step. A broken monitor lock ends the calling
// task (throws), reported by the runtime like any failed task.
void switch_monitoring_on(AppState& state);

}  // namespace qb
