// The assistant engine's commands: loading a model and answering with it.
#include "ai/answer_generation.h"
#include "ai/model_loading.h"
#include "commands/command_table.h"

namespace qb {

void register_ai_engine_commands(CommandTable& table) {
  // Every call searches and loads again; there is no "already loaded".
  table.add("init_ai", [](CommandContext& ctx) -> Result<bool> {
    auto engine = ctx.state().ai;
    auto loaded = ctx.run_blocking([engine] { return load_local_model(*engine); });
    if (!loaded) return loaded.error();
    return *loaded;
  });

  table.add("ask_ai", [](CommandContext& ctx) -> Result<std::string> {
    std::string question = ctx.text("question");
    std::optional<json> context = ctx.optional_json("context");
    auto engine = ctx.state().ai;
    auto answer = ctx.run_blocking([engine, question = std::move(question), context = std::move(context)] {
      return generate_answer(*engine, question, context);
    });
    if (!answer) return answer.error();
    return std::move(*answer);
  });
}

}  // namespace qb
