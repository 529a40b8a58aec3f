// Start-up for builds that leave the assistant out: no engine, and a
// start-up task that only switches hardware monitoring on, as the
// assistant's task does first.
#include "app/ai_init_task.h"
#include "app/app_state.h"

namespace qb {

std::shared_ptr<AiEngine> make_ai_engine(const App&, const Machine&) { return nullptr; }

void ai_init_task(const AppHandle& app) { switch_monitoring_on(*app->state); }

}  // namespace qb
