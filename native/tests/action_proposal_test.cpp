#include "ai/action_proposal.h"

#include <gtest/gtest.h>

#include "util/json_text.h"

namespace qb {
namespace {

TEST(ActionProposal, WritesEveryKeyInDeclaredOrderWithNulls) {
  AIActionProposal p;
  p.id = "mouse-settings";
  p.action_type = "open_page";
  p.title = "T";
  p.description = "D";
  p.risk_level = "none";
  p.settings_page = "mouse-keyboard";
  p.estimated_impact = "I";
  EXPECT_EQ(to_json_text(record_json(p)),
            R"({"id":"mouse-settings","actionType":"open_page","title":"T","description":"D",)"
            R"("riskLevel":"none","requiresAdmin":false,"tweakId":null,"cleanupCategory":null,)"
            R"("settingsPage":"mouse-keyboard","estimatedImpact":"I","cannotUndo":null})");
  p.cannot_undo = "Permanent.";
  const std::string with_note = to_json_text(record_json(p));
  EXPECT_EQ(with_note.substr(with_note.find(R"("estimatedImpact")")),
            R"("estimatedImpact":"I","cannotUndo":"Permanent."})");
}

TEST(ActionProposal, WritesTheResponseWithConfidenceAsItsShortFloat) {
  AIAnalysisResponse r;
  r.summary = "s";
  r.confidence = 0.85f;
  EXPECT_EQ(to_json_text(record_json(r)), R"({"summary":"s","proposals":[],"confidence":0.85})");
  r.confidence = 0.5f;
  EXPECT_EQ(to_json_text(record_json(r)), R"({"summary":"s","proposals":[],"confidence":0.5})");
}

}  // namespace
}  // namespace qb
