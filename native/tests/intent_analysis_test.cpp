#include "ai/intent_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/knowledge_answer.h"
#include "tweaks/tweak_catalog.h"
#include "util/json_text.h"
#include "util/text.h"

namespace qb {
namespace {

using Ids = std::vector<std::string>;

// Proposal ids by row number of the fixed table, for readable expectations.
const char* const kRowIds[] = {
    "",                      "dns-cloudflare",         "dns-google",
    "network-diagnostics",   "game-mode",              "game-bar-tips",
    "hags-page",             "mouse-accel",            "disable-fullscreen-opt",
    "high-performance-plan", "disable-fullscreen-opt", "game-dvr-off",
    "nvidia-low-latency",    "startup-delay",          "cleanup-temp",
    "priority-separation",   "menu-delay",             "virtual-memory",
    "startup-manager",       "privacy-diagnostics",    "privacy-advertising",
    "privacy-tailored",      "privacy-page",           "cleanup-temp",
    "cleanup-recycle",       "cleanup-thumbnails",     "cleanup-windows-update",
    "storage-analyzer",      "mouse-accel",            "mouse-settings",
    "power-plans"};

Ids rows(std::initializer_list<int> numbers) {
  Ids ids;
  for (int n : numbers) ids.push_back(kRowIds[n]);
  return ids;
}

Ids ids_of(const AIAnalysisResponse& r) {
  Ids ids;
  for (const AIActionProposal& p : r.proposals) ids.push_back(p.id);
  return ids;
}

TweakDefinition tcp_tweak() {
  TweakDefinition t;
  t.id = "tcp-autotuning";
  t.category_id = "network";
  t.name = "Normal TCP Autotuning";
  t.description = "Sets TCP receive window autotuning to normal.";
  t.explanation = "Ensures balanced autotuning.";
  t.expected_benefit = "Stable, fast network throughput";
  t.risk_rating = "low";
  t.requires_admin = true;
  return t;
}

struct Analysis {
  AIAnalysisResponse response;
  int catalogue_reads = 0;
};

Analysis analyse(const std::string& question, const json& context = nullptr) {
  Analysis a;
  const TweakCatalogSource catalog = [&a] {
    ++a.catalogue_reads;
    return std::vector<TweakDefinition>{tcp_tweak()};
  };
  const ModelPathLookup no_model = [] { return std::optional<std::filesystem::path>(); };
  a.response = build_knowledge_proposals(question, context, catalog, no_model);
  return a;
}

std::string found(std::size_t n, const std::string& question) {
  return "I found " + std::to_string(n) + (n == 1 ? " action" : " actions") + " that can help with '" + question +
         "'. Each requires your confirmation before applying:";
}

struct GroupCase {
  const char* question;
  Ids expected;
};

TEST(IntentAnalysis, AnswersTheExampleQuestionsWithTheirRows) {
  const GroupCase cases[] = {
      {"my ping is high in games", rows({1, 2, 3, 4, 5, 6})},
      {"Lower my ping", rows({1, 2, 3})},
      {"LOWER MY PING", rows({1, 2, 3})},
      {"Improve gaming FPS", rows({4, 5, 6, 7, 8, 9})},
      {"Optimize network for gaming", rows({1, 2, 3, 4, 5, 6})},
      {"turn off windowed mode", rows({10})},
      {"Why is my PC slow?", rows({13, 14, 15, 16})},
      {"Clean up disk space", rows({23, 24, 25, 26, 27})},
      {"Disable telemetry", rows({19, 20, 21, 22})},
      {"Fix mouse acceleration", rows({28, 29})},
      {"battery life", rows({30})},
      {"it is slow, please clean it", rows({13, 14, 15, 16, 23, 24})},
      // Substring traps: no word boundaries.
      {"frame rate", rows({11, 18})},
      {"typing", rows({1, 2, 3})},
      {"the flag is red", rows({1, 2, 3})},
  };
  for (const GroupCase& c : cases) {
    const Analysis a = analyse(c.question);
    EXPECT_EQ(ids_of(a.response), c.expected) << c.question;
    EXPECT_EQ(a.response.summary, found(c.expected.size(), c.question)) << c.question;
    EXPECT_FLOAT_EQ(a.response.confidence, 0.85f) << c.question;
    EXPECT_EQ(a.catalogue_reads, 0) << c.question;
  }
}

TEST(IntentAnalysis, KeepsOnlyTheFirstSixProposals) {
  // Groups 1, 2 and 5 append thirteen proposals.
  const std::string question = "Optimize network for gaming";
  EXPECT_EQ(collect_fixed_proposals("optimize network for gaming", read_hardware_hints(nullptr))
                .size(),
            13u);
  const Analysis a = analyse(question);
  EXPECT_EQ(a.response.proposals.size(), 6u);
  EXPECT_EQ(a.response.summary, found(6, question));
}

TEST(IntentAnalysis, SameProposalFromTwoGroupsKeepsEachGroupsText) {
  const Analysis a = analyse("slow and needs a clean");
  ASSERT_EQ(ids_of(a.response), rows({13, 14, 15, 16, 23, 24}));
  const AIActionProposal& from_slowness = a.response.proposals[1];
  const AIActionProposal& from_disk = a.response.proposals[4];
  // Both clean the temporary folders only, and say so; what each expects differs.
  for (const AIActionProposal* p : {&from_slowness, &from_disk}) {
    EXPECT_EQ(p->description, "Removes the files in the temporary folders (TEMP, TMP and C:\\Windows\\Temp).");
  }
  EXPECT_EQ(from_slowness.estimated_impact, "Frees disk space, may improve I/O");
  EXPECT_EQ(from_disk.estimated_impact, "Frees the space temporary files take");
  EXPECT_EQ(from_disk.cleanup_category, std::optional<std::string>("temp_files"));
}

TEST(IntentAnalysis, PageFileRowDependsOnTheMemoryTotal) {
  struct Case {
    json context;
    bool with_page_file;
    const char* gib;
  };
  const Case cases[] = {
      {json{{"ramTotal", 8589934592ULL}}, true, "8"},
      {json{{"ramTotal", 17179869183ULL}}, true, "15"},
      {json{{"ramTotal", 1}}, true, "0"},
      {json{{"ramTotal", 17179869184ULL}}, false, ""},
      {json{{"ramTotal", 0}}, false, ""},
      {json{{"ramTotal", -8589934592LL}}, false, ""},
      {json::parse(R"({"ramTotal": 8589934592.0})"), false, ""},
      {json::parse(R"({"ramTotal": 8.589934592e9})"), false, ""},
      {json{{"ramTotal", "8589934592"}}, false, ""},
      {json::array({8589934592ULL}), false, ""},
      {nullptr, false, ""},
  };
  for (const Case& c : cases) {
    const Analysis a = analyse("Optimize RAM usage", c.context);
    const std::string context_text = c.context.dump();
    if (c.with_page_file) {
      ASSERT_EQ(ids_of(a.response), rows({13, 14, 15, 16, 17, 18})) << context_text;
      const AIActionProposal& p = a.response.proposals[4];
      EXPECT_EQ(p.description, std::string("Your system has ") + c.gib +
                                   " GB RAM. A fixed-size page file can prevent stuttering; Quillbright cannot set "
                                   "it: use Windows' Advanced system settings > Performance > Virtual memory. This "
                                   "opens Advanced Tweaks, with the memory settings Quillbright can change.")
          << context_text;
      EXPECT_EQ(p.risk_level, "medium");
      // It only opens a page.
      EXPECT_FALSE(p.requires_admin);
      EXPECT_EQ(p.settings_page, std::optional<std::string>("advanced-tweaks"));
    } else {
      EXPECT_EQ(ids_of(a.response), rows({13, 14, 15, 16, 18})) << context_text;
    }
  }
}

TEST(IntentAnalysis, NvidiaRowNeedsAnNvidiaGpuName) {
  struct Case {
    json context;
    bool nvidia;
  };
  const Case cases[] = {
      {json{{"gpu", "NVIDIA RTX A2000"}}, true},
      {json{{"gpu", "GeForce GTX 1060"}}, true},
      {json{{"gpu", "Radeon rtx-like"}}, true},
      {json{{"gpu", "AMD Radeon RX 7800 XT"}}, false},
      {json{{"gpu", "Unknown"}}, false},
      {json{{"gpu", 42}}, false},
      {json{{"ramTotal", 1}}, false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    // "frames" triggers the frame-rate group and, through "ram", the memory group.
    const Analysis a = analyse("more frames", c.context);
    const Ids ids = ids_of(a.response);
    ASSERT_GE(ids.size(), 2u) << c.context.dump();
    EXPECT_EQ(ids[0], "game-dvr-off");
    EXPECT_EQ(ids[1] == "nvidia-low-latency", c.nvidia) << c.context.dump();
  }
}

TEST(IntentAnalysis, ReadsHardwareHintsOnlyFromAnObject) {
  const HardwareHints none = read_hardware_hints(nullptr);
  EXPECT_EQ(none.gpu_name, "Unknown");
  EXPECT_EQ(none.memory_total, 0u);
  EXPECT_FALSE(none.nvidia_gpu);
  const HardwareHints full = read_hardware_hints(
      json{{"gpu", "NVIDIA GeForce RTX 4070"}, {"ramTotal", 34359738368ULL}, {"other", 1}});
  EXPECT_EQ(full.gpu_name, "NVIDIA GeForce RTX 4070");
  EXPECT_EQ(full.memory_total, 34359738368u);
  EXPECT_TRUE(full.nvidia_gpu);
  EXPECT_EQ(read_hardware_hints(json("gpu")).gpu_name, "Unknown");
}

TEST(IntentAnalysis, FallsBackToTheCatalogueWhenNoGroupMatches) {
  const Analysis a = analyse("tcp");
  EXPECT_EQ(a.catalogue_reads, 1);
  ASSERT_EQ(ids_of(a.response), Ids({"tweak-tcp-autotuning"}));
  EXPECT_EQ(a.response.summary,
            "I found 1 action that can help with 'tcp'. Each requires your confirmation before "
            "applying:");
  EXPECT_FLOAT_EQ(a.response.confidence, 0.85f);
}

TEST(IntentAnalysis, AnswersInKnowledgeModeWhenNothingMatches) {
  const ModelPathLookup no_model = [] { return std::optional<std::filesystem::path>(); };
  for (const char* question : {"hello", "", "  Tell Me More  "}) {
    const Analysis a = analyse(question);
    EXPECT_TRUE(a.response.proposals.empty()) << question;
    EXPECT_EQ(a.response.summary, knowledge_answer(question, no_model)) << question;
    EXPECT_FLOAT_EQ(a.response.confidence, 0.5f) << question;
  }
  EXPECT_EQ(to_json_text(record_json(analyse("hello").response)).substr(0, 14),
            R"({"summary":"He)");
}

TEST(IntentAnalysis, ReplyJsonKeepsDeclaredOrderAndShortConfidence) {
  const std::string text = to_json_text(record_json(analyse("Lower my ping").response));
  EXPECT_EQ(text.rfind(R"({"summary":"I found 3 actions)", 0), 0u);
  EXPECT_NE(text.find(R"("proposals":[{"id":"dns-cloudflare","actionType":"change_dns",)"
                      R"j("title":"Switch to Cloudflare DNS (1.1.1.1)",)j"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"id":"network-diagnostics","actionType":"run_diagnostics",)"
                      R"("title":"Run Network Diagnostics","description":"Tests connectivity, )"
                      R"(measures latency to common endpoints, and identifies network issues.",)"
                      R"("riskLevel":"none","requiresAdmin":false,"tweakId":null,)"
                      R"("cleanupCategory":null,"settingsPage":"network-optimiser",)"
                      R"("estimatedImpact":"Identifies root cause of network issues","cannotUndo":null}],)"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 18), R"("confidence":0.85})");
}

TEST(IntentAnalysis, EveryFixedProposalSetsAtMostOneTarget) {
  const HardwareHints hints{"NVIDIA", 8589934592ULL, true};
  const auto all = collect_fixed_proposals(
      "ping game windowed frames slow ram privacy clean mouse power", hints);
  ASSERT_EQ(all.size(), 30u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const AIActionProposal& p = all[i];
    EXPECT_EQ(p.id, kRowIds[i + 1]);
    const int targets = p.tweak_id.has_value() + p.cleanup_category.has_value() +
                        p.settings_page.has_value();
    EXPECT_LE(targets, 1) << p.id;
    EXPECT_EQ(p.tweak_id.has_value(), p.action_type == "apply_tweak") << p.id;
    EXPECT_EQ(p.cleanup_category.has_value(), p.action_type == "run_cleanup") << p.id;
    EXPECT_FALSE(p.title.empty());
    EXPECT_FALSE(p.description.empty());
    EXPECT_FALSE(p.estimated_impact.empty());
  }
}

// Only the history can take a change back: a proposal whose action it does
// not record (a cleanup deletes for good, a DNS change keeps no record of
// the servers it replaced) says so before its Confirm, and no description
// promises otherwise. An action that changes nothing says nothing.
TEST(IntentAnalysis, ProposalsTheHistoryCannotUndoSaySo) {
  const HardwareHints hints{"NVIDIA", 8589934592ULL, true};
  const auto all = collect_fixed_proposals(
      "ping game windowed frames slow ram privacy clean mouse power", hints);
  ASSERT_EQ(all.size(), 30u);
  for (const AIActionProposal& p : all) {
    const bool unrecorded = p.action_type == "change_dns" || p.action_type == "run_cleanup";
    EXPECT_EQ(p.cannot_undo.has_value(), unrecorded) << p.id;
    if (p.cannot_undo) EXPECT_FALSE(p.cannot_undo->empty()) << p.id;
    for (const char* promise : {"reversible", "undo", "roll back", "restore"}) {
      EXPECT_EQ(ascii_lower(p.description).find(promise), std::string::npos) << p.id << ": " << promise;
    }
  }
  const Analysis ping = analyse("Lower my ping");
  ASSERT_EQ(ids_of(ping.response), rows({1, 2, 3}));
  const std::string dns_note = ping.response.proposals[0].cannot_undo.value_or("");
  EXPECT_NE(dns_note.find("keeps no record of the DNS servers this replaces"), std::string::npos);
  const Analysis disk = analyse("Clean up disk space");
  ASSERT_EQ(ids_of(disk.response), rows({23, 24, 25, 26, 27}));
  EXPECT_EQ(disk.response.proposals[1].title, "Empty Recycle Bin");
  EXPECT_EQ(disk.response.proposals[1].cannot_undo.value_or("").rfind("Permanent: ", 0), 0u);
  EXPECT_FALSE(disk.response.proposals[4].cannot_undo.has_value());  // opens Clean PC only
}

// The card says "Admin required" from `requiresAdmin` and the page asks its
// risk question from the catalogue: a proposal that applies a tweak says
// what the catalogue says of it ("Disable Tailored Experiences" writes a
// per-user value and needs no rights), and one that only opens a page needs
// none, whatever the page it opens can change.
TEST(IntentAnalysis, ProposalsClaimOnlyTheRightsTheirActionNeeds) {
  const HardwareHints hints{"NVIDIA", 8589934592ULL, true};
  const auto all = collect_fixed_proposals(
      "ping game windowed frames slow ram privacy clean mouse power", hints);
  ASSERT_EQ(all.size(), 30u);
  int tweak_rows = 0;
  for (const AIActionProposal& p : all) {
    if (p.action_type == "apply_tweak") {
      const std::optional<TweakDefinition> tweak = find_tweak(*p.tweak_id);
      ASSERT_TRUE(tweak.has_value()) << p.id;
      EXPECT_EQ(p.requires_admin, tweak->requires_admin) << p.id;
      EXPECT_EQ(p.risk_level, tweak->risk_rating) << p.id;
      ++tweak_rows;
    } else if (p.action_type == "open_page" || p.action_type == "set_power_plan" ||
               p.action_type == "run_diagnostics") {
      EXPECT_FALSE(p.requires_admin) << p.id;
    }
  }
  EXPECT_EQ(tweak_rows, 11);
  const Analysis privacy = analyse("Disable telemetry");
  ASSERT_EQ(ids_of(privacy.response), rows({19, 20, 21, 22}));
  EXPECT_TRUE(privacy.response.proposals[0].requires_admin);   // HKLM policy value
  EXPECT_FALSE(privacy.response.proposals[2].requires_admin);  // HKCU, tailored experiences
  const Analysis gaming = analyse("Improve gaming FPS");
  ASSERT_EQ(ids_of(gaming.response), rows({4, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(gaming.response.proposals[2].requires_admin);  // HAGS: opens Gaming
  EXPECT_FALSE(gaming.response.proposals[5].requires_admin);  // opens Power Management
}

}  // namespace
}  // namespace qb
