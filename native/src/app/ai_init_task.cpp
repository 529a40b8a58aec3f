#include "app/ai_init_task.h"

#include "ai/assistant_texts.h"
#include "ai/model_loading.h"
#include "app/app_state.h"
#include "util/runtime.h"

namespace qb {

void ai_init_task(const AppHandle& app) {
  auto state = app->state;
  {
    auto monitor = state->monitor->lock();
    // A broken monitor lock ends the task here, reported by the runtime
    // like any failed task, before any load.
    if (!monitor) abort_on_broken_lock();
    (*monitor)->start_monitoring();
  }
  auto engine = state->ai;
  auto loaded = Runtime::instance().run_blocking([engine] { return load_local_model(*engine); });
  if (!loaded) {
    app->console->err(std::string(kInitTaskFailedLine) + loaded.error_text());
    app->console->out(std::string(kKnowledgeModeLine));
    return;
  }
  app->console->out(std::string(*loaded ? kInitializedLine : kKnowledgeModeLine));
}

}  // namespace qb
