// What a window host tells a page unasked: the event script carries its
// detail as data whatever the texts hold, and only a run's answer is kept
// for the page that comes after the one that asked.
#include "shell/page_events.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(PageEvents, TheScriptDispatchesTheEventWithItsDetailAsAsciiData) {
  const json detail = {{"name", "r\u00e9sum\u00e9 </script>\u2028.json"}, {"reason", "quote \" and 'x'"}};
  const std::string script = page_event_script(kDownloadFailedEvent, detail);
  EXPECT_EQ(script,
            R"(window.dispatchEvent(new CustomEvent("quillbright-download-failed", {detail: )"
            R"({"name":"r\u00e9sum\u00e9 </script>\u2028.json","reason":"quote \" and 'x'"}}));)");
  for (unsigned char c : script) EXPECT_LT(c, 0x80) << script;
}

TEST(PageEvents, OnlyTheRunsOfSeveralChangesAreKeptForTheNextPage) {
  for (const char* run : {"apply_optimisation_profile", "restore_from_point"}) {
    EXPECT_TRUE(kept_for_next_page(run)) << run;
  }
  for (const char* other : {"apply_tweak", "check_admin", "run_cleanup", "Apply_optimisation_profile", ""}) {
    EXPECT_FALSE(kept_for_next_page(other)) << other;
  }
}

TEST(PageEvents, AKeptAnswerCarriesTheRunsReplyOrItsError) {
  struct Case {
    const char* name;
    InvokeOutcome outcome;
    json expected;
  };
  const Case cases[] = {
      {"answered", {true, R"({"applied":1,"message":"1 tweaks applied","notTried":5})"},
       {{"command", "apply_optimisation_profile"},
        {"ok", true},
        {"reply", {{"applied", 1}, {"message", "1 tweaks applied"}, {"notTried", 5}}}}},
      {"failed", {false, "Nothing was changed"},
       {{"command", "apply_optimisation_profile"}, {"ok", false}, {"error", "Nothing was changed"}}},
      // A reply that is not JSON is told as no reply, never as code.
      {"unreadable", {true, "not json"}, {{"command", "apply_optimisation_profile"}, {"ok", true}, {"reply", nullptr}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_ended_unseen_detail("apply_optimisation_profile", c.outcome), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace qb
