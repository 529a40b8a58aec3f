// The assistant commands that never ask the language model: intent analysis
// and tweak recommendations. Both run their work on the blocking pool.
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "ai/intent_analysis.h"
#include "ai/recommendations.h"
#include "commands/command_table.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_engine.h"

namespace qb {

void register_ai_analysis_commands(CommandTable& table) {
  table.add("analyze_ai_intent", [](CommandContext& ctx) -> Result<AIAnalysisResponse> {
    const std::string question = ctx.text("question");
    const json context = ctx.optional_json("context").value_or(json());
    std::shared_ptr<AiEngine> engine = ctx.state().ai;
    auto response = ctx.run_blocking([question, context, engine] {
      return build_knowledge_proposals(question, context, registry_tweak_catalog,
                                       [&engine] { return current_model_info(*engine); });
    });
    if (!response) return response.error();
    return std::move(*response);
  });

  table.add("get_ai_recommendations", [](CommandContext& ctx) -> Result<std::vector<AIRecommendation>> {
    std::shared_ptr<Registry> registry = ctx.machine().registry;
    auto list = ctx.run_blocking([registry] {
      return build_recommendations(
          registry_tweak_catalog,
          [&registry](const TweakDefinition& tweak) { return is_tweak_applied(*registry, tweak); });
    });
    if (!list) return list.error();
    return std::move(*list);
  });
}

}  // namespace qb
