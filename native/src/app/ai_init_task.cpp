#include "app/ai_init_task.h"

#include "ai/ai_engine.h"
#include "ai/assistant_texts.h"
#include "ai/model_loading.h"
#include "platform/system_info_reader.h"
#include "state/app_state.h"
#include "util/runtime.h"

namespace qb {

std::shared_ptr<AiEngine> make_ai_engine(const App& app, const Machine& machine) {
  auto engine = std::make_shared<AiEngine>(AssistantFolders{app.resource_dir, app.data_dir}, app.console);
  if (auto sysinfo = machine.sysinfo) {
    engine->available_memory = [sysinfo]() -> std::optional<uint64_t> {
      sysinfo->refresh_memory();
      const MemoryReading memory = sysinfo->memory();
      if (memory.total_bytes == 0) return std::nullopt;  // unreadable
      return memory.available_bytes;
    };
  }
  return engine;
}

void ai_init_task(const AppHandle& app) {
  auto state = app->state;
  // Before any load: a broken monitor lock ends the task here.
  switch_monitoring_on(*state);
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
