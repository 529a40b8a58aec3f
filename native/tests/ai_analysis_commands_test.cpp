#include <gtest/gtest.h>

#include "support/sim_command_app.h"

namespace qb {
namespace {

json recommendation_ids(const json& list) {
  json ids = json::array();
  for (const json& r : list) ids.push_back(r["id"]);
  return ids;
}

TEST(AiAnalysisCommands, RecommendsTheFirstFiveUnappliedLowRiskTweaks) {
  test::SimCommandApp h;
  const json first = h.ok("get_ai_recommendations");
  EXPECT_EQ(recommendation_ids(first),
            (json{"tweak-win32-priority-separation", "tweak-startup-delay", "tweak-menu-show-delay",
                  "tweak-mouse-hover-time", "tweak-game-mode"}));
  EXPECT_EQ(first[1], (json{{"description", "Startup apps launch without delay"},
                            {"id", "tweak-startup-delay"},
                            {"priority", "high"},
                            {"title", "Remove Startup Delay"},
                            {"tweakId", "startup-delay"},
                            {"type", "tweak"}}));

  // An applied tweak drops out and the next low-risk one moves up.
  ASSERT_TRUE(h.ok("apply_tweak", {{"tweakId", "startup-delay"}})["success"]);
  EXPECT_EQ(recommendation_ids(h.ok("get_ai_recommendations")),
            (json{"tweak-win32-priority-separation", "tweak-menu-show-delay",
                  "tweak-mouse-hover-time", "tweak-game-mode", "tweak-gamebar-tips"}));
}

TEST(AiAnalysisCommands, AnalysesAQuestionIntoProposalsInDeclaredOrder) {
  test::SimTestMachine sim;
  test::TestApp app(sim.shared());
  const InvokeOutcome outcome = app.invoke("analyze_ai_intent", {{"question", "my ping is high in games"}});
  ASSERT_TRUE(outcome.ok) << outcome.text;
  const std::string& text = outcome.text;
  EXPECT_EQ(text.rfind(R"({"summary":"I found 6 actions that can help with 'my ping is high in games'.)", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 18), R"("confidence":0.85})");
  const json reply = json::parse(text);
  json ids = json::array();
  for (const json& p : reply["proposals"]) ids.push_back(p["id"]);
  EXPECT_EQ(ids, (json{"dns-cloudflare", "dns-google", "network-diagnostics", "game-mode",
                       "game-bar-tips", "hags-page"}));
}

TEST(AiAnalysisCommands, ReadsTheOptionalContextAndFallsBackToKnowledge) {
  test::SimCommandApp h;
  const json ram = h.ok("analyze_ai_intent",
                        {{"question", "Optimize RAM usage"}, {"context", {{"ramTotal", 8589934592ULL}}}});
  ASSERT_EQ(ram["proposals"].size(), 6u);
  EXPECT_EQ(ram["proposals"][4]["description"],
            "Your system has 8 GB RAM. A fixed-size page file can prevent stuttering; Quillbright cannot set it: use "
            "Windows' Advanced system settings > Performance > Virtual memory. This opens Advanced Tweaks, with the "
            "memory settings Quillbright can change.");
  EXPECT_EQ(h.ok("analyze_ai_intent", {{"question", "Optimize RAM usage"}, {"context", nullptr}})["proposals"].size(), 5u);

  const json hello = h.ok("analyze_ai_intent", {{"question", "hello"}});
  EXPECT_EQ(hello["proposals"], json::array());
  EXPECT_EQ(hello["confidence"], 0.5);
  EXPECT_EQ(hello["summary"].get<std::string>().rfind("Hey! I'm Kesta AI", 0), 0u);

  const json tcp = h.ok("analyze_ai_intent", {{"question", "tcp"}});
  ASSERT_EQ(tcp["proposals"].size(), 1u);
  EXPECT_EQ(tcp["proposals"][0]["tweakId"], "tcp-autotuning");

  // No model is installed: the assistant points at the folder it searches.
  const std::string model = h.ok("analyze_ai_intent", {{"question", "what model are you"}})["summary"];
  EXPECT_NE(model.find("%APPDATA%\\com.quillbright.desktop\\models"), std::string::npos);

  EXPECT_FALSE(h.succeeds("analyze_ai_intent", json::object()));
  EXPECT_FALSE(h.succeeds("analyze_ai_intent", {{"question", 5}}));
}

}  // namespace
}  // namespace qb
