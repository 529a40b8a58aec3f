/*
 * Tests the fixed registry tweak catalogue from registry_tweak_catalog, the find_tweak lookup,
 * speaks_for_its_value and the tweak_categories list. Counts, order and exact texts are asserted,
 * so adding, removing or reordering an entry means updating these totals. Entries link to
 * categories through category_id, and every category id except "input" must match a listed
 * category.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_categories.h"

namespace qb {
namespace {

// Thirty-five entries with thirty-five distinct ids means no id repeats. The front, index 4 and
// the back fix the order.
TEST(TweakCatalog, HoldsThirtyFiveDistinctEntriesInFixedOrder) {
  const auto catalog = registry_tweak_catalog();
  ASSERT_EQ(catalog.size(), 35u);
  std::set<std::string_view> ids;
  for (const auto& t : catalog) ids.insert(t.id);
  EXPECT_EQ(ids.size(), 35u);
  EXPECT_EQ(catalog.front().id, "win32-priority-separation");
  EXPECT_EQ(catalog[4].id, "game-mode");
  EXPECT_EQ(catalog.back().id, "keyboard-reset");
}

TEST(TweakCatalog, TotalsByTypeRiskHiveAndCategory) {
  std::map<std::string_view, int> types, risks, categories;
  int hklm = 0, hkcu = 0, restart = 0;
  for (const auto& t : registry_tweak_catalog()) {
    ++types[t.registry_type];
    ++risks[t.risk_rating];
    ++categories[t.category_id];
    // The hive is read from the path prefix. HKLM entries must require admin and HKCU entries must
    // not, and only admin entries may ask for a restart.
    const bool machine = t.registry_path.starts_with("HKLM\\");
    ASSERT_TRUE(machine || t.registry_path.starts_with("HKCU\\")) << t.id;
    EXPECT_EQ(t.requires_admin, machine) << t.id;
    EXPECT_TRUE(!t.requires_restart || t.requires_admin) << t.id;
    // Every entry has a recommended value to write; none recommends leaving the value unset.
    EXPECT_NE(t.recommended_value, kNotSet) << t.id;
    (machine ? hklm : hkcu)++;
    restart += t.requires_restart;
  }
  // 17 + 18 = 35 and 11 + 24 = 35, so only these two types and two hives occur. The category
  // totals also sum to 35.
  EXPECT_EQ(types, (std::map<std::string_view, int>{{"REG_DWORD", 17}, {"REG_SZ", 18}}));
  EXPECT_EQ(risks, (std::map<std::string_view, int>{{"low", 29}, {"medium", 5}, {"high", 1}}));
  EXPECT_EQ(hklm, 11);
  EXPECT_EQ(hkcu, 24);
  EXPECT_EQ(restart, 8);
  EXPECT_EQ(categories, (std::map<std::string_view, int>{{"windows_performance", 4},
                                                         {"gaming", 4},
                                                         {"system_responsiveness", 2},
                                                         {"storage", 3},
                                                         {"privacy", 3},
                                                         {"network", 2},
                                                         {"advanced", 2},
                                                         {"input", 15}}));
}

// DWORD texts must be plain decimal digits, with no sign, prefix or spaces, and must fit 0 to
// 4294967295, the range of an unsigned 32-bit value.
TEST(TweakCatalog, DwordTextsAreDecimalWithinUnsigned32Bits) {
  for (const auto& t : registry_tweak_catalog()) {
    if (t.registry_type != "REG_DWORD") continue;
    for (std::string_view v : {t.original_value, t.recommended_value}) {
      if (v == kNotSet) continue;
      ASSERT_FALSE(v.empty()) << t.id;
      EXPECT_EQ(v.find_first_not_of("0123456789"), std::string_view::npos) << t.id;
      // stoull parses up to 64 bits, so a text just past the 32-bit limit reaches this check
      // instead of throwing.
      EXPECT_LE(std::stoull(std::string(v)), 4294967295ull) << t.id;
    }
  }
}

// Texts are compared as exact bytes. That includes the non-ASCII escape in the explanation and the
// doubled backslashes, which are single backslashes in the path.
TEST(TweakCatalog, KeepsTextsByteForByte) {
  const auto cache = find_tweak("large-system-cache");
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->explanation,
            "Prioritises the file system cache over process working sets \xE2\x80\x94 useful for "
            "file-server-like workloads.");
  const auto filter = find_tweak("keyboard-filter-keys");
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->registry_path, "HKCU\\Control Panel\\Accessibility\\Keyboard Response");
  const auto throttling = find_tweak("network-throttling");
  ASSERT_TRUE(throttling);
  // The largest DWORD is kept as its decimal text.
  EXPECT_EQ(throttling->recommended_value, "4294967295");
  EXPECT_EQ(throttling->name, "Disable Network Throttling");
}

TEST(TweakCatalog, FindTweakMatchesExactly) {
  ASSERT_TRUE(find_tweak("game-mode"));
  EXPECT_EQ(find_tweak("game-mode")->name, "Enable Game Mode");
  // Lookup is case-sensitive, does no trimming and does not match prefixes; the empty id finds
  // nothing.
  for (const char* near_miss : {"Game-Mode", "game-mode ", " game-mode", "", "game"}) {
    EXPECT_FALSE(find_tweak(near_miss)) << '"' << near_miss << '"';
  }
}

// Exactly these five entries have kNotSet as their original value.
TEST(TweakCatalog, NotSetDefaultsAreTheFiveAbsentValues) {
  std::set<std::string_view> absent;
  for (const auto& t : registry_tweak_catalog()) {
    if (t.original_value == kNotSet) absent.insert(t.id);
  }
  EXPECT_EQ(absent, (std::set<std::string_view>{"startup-delay", "game-dvr-policy", "telemetry-level",
                                                "tcp-autotuning", "kernel-harden-disable"}));
}

// Restoring an accessibility feature's Flags must leave the feature off: the
// defaults are Windows' own, with bit 0 (on) clear, and each equals what a
// fresh Windows holds.
TEST(TweakCatalog, AccessibilityDefaultsLeaveTheFeaturesOff) {
  // Each case pairs an id with the Flags value that a fresh Windows holds.
  const struct {
    const char* id;
    std::string_view windows_default;
  } cases[] = {{"keyboard-filter-keys", "126"}, {"keyboard-sticky-keys", "510"}, {"keyboard-toggle-keys", "62"}};
  for (const auto& c : cases) {
    const auto tweak = find_tweak(c.id);
    ASSERT_TRUE(tweak) << c.id;
    EXPECT_EQ(tweak->original_value, c.windows_default) << c.id;
    // An odd value would have bit 0 set and leave the feature on after a restore; for example, 510
    // & 1 is 0.
    EXPECT_EQ(std::stoul(std::string(tweak->original_value)) & 1u, 0u) << c.id;
  }
}

// A value holds one recommendation at a time: of the entries that write
// one value, exactly one speaks for it, and it is never the reset.
TEST(TweakCatalog, OneEntrySpeaksForEachValue) {
  // Maps each registry value, keyed by its path and value name, to the ids that speak for it.
  std::map<std::string, std::vector<std::string_view>> speakers;
  for (const auto& t : registry_tweak_catalog()) {
    std::string value = std::string(t.registry_path) + "|" + std::string(t.registry_value_name);
    // Lowercasing the key makes paths that differ only in case count as one value, since registry
    // names are case-insensitive.
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto& list = speakers[value];
    // Every key gets a list even when no entry speaks for it, so the check below also fails a
    // value with no speaker.
    if (speaks_for_its_value(t)) list.push_back(t.id);
  }
  for (const auto& [value, list] : speakers) EXPECT_EQ(list.size(), 1u) << value;

  const struct {
    const char* id;
    bool speaks;
  } cases[] = {
      {"keyboard-repeat-delay", true}, {"keyboard-reset", false},  // 0 against the default 1
      {"mouse-sensitivity", true},     {"mouse-reset", false},     // both the default: first in order
      {"keyboard-sticky-keys", true},  {"keyboard-filter-keys", true},  // "Flags" under three keys
      {"game-mode", true},
  };
  // find_tweak is dereferenced unchecked, so every id listed here must exist in the catalogue.
  for (const auto& c : cases) EXPECT_EQ(speaks_for_its_value(*find_tweak(c.id)), c.speaks) << c.id;
}

// Categories are numbered 1 to 7 in list order. "input" is not among them, though 15 entries use
// it.
TEST(TweakCategories, SevenInSortOrderWithoutInput) {
  const auto categories = tweak_categories();
  ASSERT_EQ(categories.size(), 7u);
  for (size_t i = 0; i < categories.size(); ++i) {
    EXPECT_EQ(categories[i].sort_order, static_cast<int>(i + 1));
    EXPECT_NE(categories[i].id, "input");
  }
  EXPECT_EQ(categories[0].id, "windows_performance");
  // Index 6 is the last of the seven.
  EXPECT_EQ(categories[6].icon, "sliders-horizontal");
  // Every catalogue category but "input" is one of the listed ones.
  std::set<std::string_view> listed;
  for (const auto& c : categories) listed.insert(c.id);
  for (const auto& t : registry_tweak_catalog()) {
    if (t.category_id != "input") {
      EXPECT_TRUE(listed.count(t.category_id)) << t.id;
    }
  }
}

}  // namespace
}  // namespace qb
