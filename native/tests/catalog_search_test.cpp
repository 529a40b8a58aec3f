#include "ai/catalog_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kept_text.h"
#include "util/json_text.h"
#include "util/unicode_text.h"
#include "tweaks/tweak_catalog.h"

namespace qb {
namespace {

TweakDefinition entry(std::string_view id, std::string_view category, std::string_view name,
                      std::string_view description, std::string_view explanation = "",
                      std::string_view benefit = "", std::string_view risk = "low") {
  TweakDefinition t;
  t.id = id;
  t.category_id = category;
  t.name = name;
  t.description = description;
  t.explanation = explanation;
  t.expected_benefit = benefit;
  t.risk_rating = risk;
  return t;
}

std::vector<std::string> terms_of(const char* lower) { return collect_search_terms(lower); }

using Terms = std::vector<std::string>;
using Ids = std::vector<std::string>;

TEST(CatalogSearch, SplitsFiltersAndStemsTerms) {
  struct Case {
    const char* lower;
    Terms expected;
  };
  const Case cases[] = {
      {"tcp", {"tcp"}},
      {"hi", {}},
      {"the of and", {}},
      {"", {}},
      // Stop words are compared before the trailing "s" goes; then every
      // trailing "s" goes, and what is left must be longer than 2 bytes.
      {"please enable sticky keys", {"sticky", "key", "keyboard"}},
      {"class glass", {"cla", "gla"}},
      {"bus ass", {}},
      {"ntfs", {"ntf", "storage"}},
      // "-" stays inside its piece; the other separators are dropped.
      {"double-click", {"double-click", "mouse"}},
      {"a,b;tcp/udp", {"tcp", "udp"}},
      // Repeated words stand once per occurrence; extra terms only once.
      {"keys keys", {"key", "key", "keyboard"}},
      // Triggers are substring tests on the whole question.
      {"downloads", {"download", "network", "advertising"}},
      {"my ssd", {"ssd", "storage"}},
      // An extra term already present as a term is not added again.
      {"network wifi", {"network", "wifi"}},
      // Non-ASCII letters are letters; lengths count bytes.
      {"\xC3\xA9t\xC3\xA9 d\xC3\xA9", {"\xC3\xA9t\xC3\xA9", "d\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terms_of(c.lower), c.expected) << '"' << c.lower << '"';
  }
}

TEST(CatalogSearch, SplitterResumesFromItsPosition) {
  SearchTermSplitter splitter{"fast tcp, of udp"};
  EXPECT_EQ(next_search_term(splitter), std::optional<std::string>("fast"));
  EXPECT_EQ(next_search_term(splitter), std::optional<std::string>("tcp"));
  EXPECT_EQ(next_search_term(splitter), std::optional<std::string>("udp"));
  EXPECT_EQ(next_search_term(splitter), std::nullopt);
  EXPECT_EQ(next_search_term(splitter), std::nullopt);
}

std::vector<TweakDefinition> small_catalog() {
  return {
      entry("alpha", "network", "Alpha Packet Tuning", "Tunes packets.", "Better for tcp.",
            "Faster transfers"),
      entry("bravo", "gaming", "Bravo TCP Window", "Sets the window.", "Nothing else.",
            "Stable throughput"),
      entry("charlie", "gaming", "Charlie", "Mentions tcp once.", "", "", "medium"),
      entry("delta", "storage", "Delta Mode", "Unrelated.", "", ""),
  };
}

TEST(CatalogSearch, ScoresNameAndBodyHitsAndKeepsTheThreshold) {
  const auto matches = score_tweak_catalog({"tcp"}, small_catalog());
  // bravo: name only (4); alpha: body only (2) is below 4; charlie: body only.
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].tweak.id, "bravo");
  EXPECT_EQ(matches[0].score, 4);

  // "packet" in alpha's name and body: 6. Repeats count every time.
  const auto repeated = score_tweak_catalog({"packet", "packet"}, small_catalog());
  ASSERT_EQ(repeated.size(), 1u);
  EXPECT_EQ(repeated[0].score, 12);

  // The category id is part of the body text.
  const auto by_category = score_tweak_catalog({"gaming", "gaming"}, small_catalog());
  ASSERT_EQ(by_category.size(), 2u);
  EXPECT_EQ(by_category[0].tweak.id, "bravo");
  EXPECT_EQ(by_category[1].tweak.id, "charlie");
}

TEST(CatalogSearch, NamesAndBodiesAreLowerCasedBeforeTheTest) {
  const std::vector<TweakDefinition> catalog = {
      entry("e", "advanced", "\xC3\x9C" "BER TWEAK", "", "", "")};
  const auto matches = score_tweak_catalog({"\xC3\xBC" "ber"}, catalog);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].score, 4);
}

TEST(CatalogSearch, SortsByScoreStablyAndKeepsFour) {
  std::vector<TweakDefinition> catalog;
  for (const char* id : {"one", "two", "three", "four", "five"}) {
    catalog.push_back(entry(id, "input", testing::keep_text(std::string("Key ") + id), "", "", ""));
  }
  catalog.push_back(entry("best", "input", "Key Key", "key", "", ""));
  int reads = 0;
  const auto proposals = search_tweak_catalog("KEY", [&] {
    ++reads;
    return catalog;
  });
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(proposals.size(), 4u);
  EXPECT_EQ(proposals[0].tweak_id, "best");
  EXPECT_EQ(proposals[1].tweak_id, "one");
  EXPECT_EQ(proposals[2].tweak_id, "two");
  EXPECT_EQ(proposals[3].tweak_id, "three");
}

TEST(CatalogSearch, BuildsApplyTweakProposalsFromTheEntry) {
  TweakDefinition t = entry("tcp-autotuning", "network", "Normal TCP Autotuning",
                            "Sets TCP receive window autotuning to normal.",
                            "Ensures the TCP stack uses the balanced default.",
                            "Stable, fast network throughput", "low");
  t.requires_admin = true;
  const auto proposals = search_tweak_catalog("tcp", [&] { return std::vector{t}; });
  ASSERT_EQ(proposals.size(), 1u);
  AIActionProposal expected;
  expected.id = "tweak-tcp-autotuning";
  expected.action_type = "apply_tweak";
  expected.title = "Normal TCP Autotuning";
  expected.description =
      "Sets TCP receive window autotuning to normal. Ensures the TCP stack uses the balanced "
      "default.";
  expected.risk_level = "low";
  expected.requires_admin = true;
  expected.tweak_id = "tcp-autotuning";
  expected.estimated_impact = "Stable, fast network throughput";
  EXPECT_EQ(proposals[0], expected);
}

TEST(CatalogSearch, NoTermsMeansTheCatalogueIsNotRead) {
  int reads = 0;
  const TweakCatalogSource counting = [&] {
    ++reads;
    return small_catalog();
  };
  EXPECT_TRUE(search_tweak_catalog("hi", counting).empty());
  EXPECT_TRUE(search_tweak_catalog("the of and", counting).empty());
  EXPECT_TRUE(search_tweak_catalog("", counting).empty());
  EXPECT_EQ(reads, 0);
  EXPECT_TRUE(search_tweak_catalog("hello", counting).empty());
  EXPECT_EQ(reads, 1);
}

// The shipped catalogue, through the scored search.
TEST(CatalogSearch, FindsTheShippedTweaks) {
  struct Case {
    const char* question;
    std::vector<std::pair<std::string, int32_t>> matches;  // all, before the cut
    Ids proposals;
  };
  const Case cases[] = {
      {"tcp", {{"tcp-autotuning", 6}}, {"tweak-tcp-autotuning"}},
      {"keyboard repeat",
       // The reset names the one value it writes, the repeat delay.
       {{"keyboard-repeat-delay", 12}, {"keyboard-repeat-rate", 12}, {"keyboard-reset", 12}},
       {"tweak-keyboard-repeat-delay", "tweak-keyboard-repeat-rate", "tweak-keyboard-reset"}},
      {"please enable sticky keys",
       {{"keyboard-sticky-keys", 14}, {"keyboard-repeat-delay", 12}, {"keyboard-repeat-rate", 12},
        {"keyboard-reset", 12}, {"keyboard-filter-keys", 6}, {"keyboard-toggle-keys", 6},
        {"keyboard-numlock-startup", 4}},
       {"tweak-keyboard-sticky-keys", "tweak-keyboard-repeat-delay", "tweak-keyboard-repeat-rate",
        "tweak-keyboard-reset"}},
      {"NTFS",
       {{"ntfs-memory-usage", 8}, {"ntfs-last-access", 8}},
       {"tweak-ntfs-memory-usage", "tweak-ntfs-last-access"}},
      {"downloads",
       {{"advertising-id", 6}, {"network-throttling", 6}},
       {"tweak-advertising-id", "tweak-network-throttling"}},
      {"double-click",
       {{"mouse-double-click-speed", 10}, {"mouse-hover-time", 6}, {"mouse-sensitivity", 6},
        {"mouse-acceleration", 6}, {"mouse-scroll-lines", 6}, {"mouse-swap-buttons", 6},
        {"mouse-reset", 6}},
       {"tweak-mouse-double-click-speed", "tweak-mouse-hover-time", "tweak-mouse-sensitivity",
        "tweak-mouse-acceleration"}},
      {"keys keys",
       {{"keyboard-repeat-delay", 18}, {"keyboard-repeat-rate", 18}, {"keyboard-reset", 18},
        {"keyboard-sticky-keys", 14}, {"keyboard-filter-keys", 12}, {"keyboard-toggle-keys", 12},
        {"keyboard-numlock-startup", 6}},
       {"tweak-keyboard-repeat-delay", "tweak-keyboard-repeat-rate", "tweak-keyboard-reset",
        "tweak-keyboard-sticky-keys"}},
      {"hello", {}, {}},
      {"my ssd", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, int32_t>> matches;
    for (const ScoredTweakMatch& m :
         score_tweak_catalog(terms_of(to_lower_full(c.question).c_str()), registry_tweak_catalog())) {
      matches.emplace_back(std::string(m.tweak.id), m.score);
    }
    EXPECT_EQ(matches, c.matches) << c.question;
    Ids proposals;
    for (const AIActionProposal& p : search_tweak_catalog(c.question, registry_tweak_catalog)) {
      proposals.push_back(p.id);
    }
    EXPECT_EQ(proposals, c.proposals) << c.question;
  }
}

TEST(CatalogSearch, ProposesTheShippedTcpTweakWithItsTexts) {
  const auto proposals = search_tweak_catalog("tcp", registry_tweak_catalog);
  ASSERT_EQ(proposals.size(), 1u);
  EXPECT_EQ(to_json_text(record_json(proposals[0])),
            R"({"id":"tweak-tcp-autotuning","actionType":"apply_tweak",)"
            R"("title":"Normal TCP Autotuning","description":"Sets TCP receive window autotuning )"
            R"(to normal. Ensures the TCP stack uses the balanced default autotuning level for best )"
            R"(throughput without buffer bloat.","riskLevel":"low","requiresAdmin":true,)"
            R"("tweakId":"tcp-autotuning","cleanupCategory":null,"settingsPage":null,)"
            R"("estimatedImpact":"Stable, fast network throughput","cannotUndo":null})");
}

}  // namespace
}  // namespace qb
