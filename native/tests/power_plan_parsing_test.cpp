/*
 * Pins down the text parsers behind the power commands. They read powercfg's plan listing into
 * GUID, name and active mark, and pick the new GUID out of duplicate-scheme output. They also read
 * the two setting indices from a query in any display language, and tell a hyphenated hex scheme
 * GUID from other text. Each table case carries a label naming the quirk it covers, and a failed
 * case reports that label. One test also checks that a plan record serialises its keys in
 * ascending order.
 */
#include "system/power_plan_parsing.h"

#include <gtest/gtest.h>

#include "support/power_plan_guids.h"

namespace qb {
namespace {

using test::kBalanced;
using test::kHigh;
using test::kSaver;

TEST(ParsePowerPlanListing, ReadsTheUsualListingInOrderWithTheActiveMark) {
  // Lines end in CRLF and start with a header and a dashed rule, neither of which yields a plan;
  // the schemes keep their printed order.
  const std::string listing = std::string("\r\nExisting Power Schemes (* Active)\r\n") +
                              "-----------------------------------\r\n" + "Power Scheme GUID: " + kBalanced +
                              "  (Balanced) *\r\n" + "Power Scheme GUID: " + kHigh + "  (High performance)\r\n" +
                              "Power Scheme GUID: " + kSaver + "  (Power saver)\r\n";
  const std::vector<PowerPlanInfo> expected = {
      {kBalanced, "Balanced", true}, {kHigh, "High performance", false}, {kSaver, "Power saver", false}};
  EXPECT_EQ(parse_power_plan_listing(listing), expected);
}

TEST(ParsePowerPlanListing, ReadsOddLinesAsPowercfgCouldPrintThem) {
  struct Case {
    const char* label;
    const char* line;
    std::vector<PowerPlanInfo> expected;
  };
  // Rules the table shows: two blanks must separate the GUID from the opening bracket, and the
  // prefix must start the line after any blanks, in exact case. A trailing * is the active mark
  // with or without a blank before it. Only the last closing bracket is dropped, so names keep
  // inner brackets and stars. Non-ASCII blanks are trimmed like spaces and tabs.
  const Case cases[] = {
      {"active", "Power Scheme GUID: g-1  (Quiet work) *", {{"g-1", "Quiet work", true}}},
      {"inactive", "Power Scheme GUID: g-1  (Quiet work)", {{"g-1", "Quiet work", false}}},
      {"mark without blank", "Power Scheme GUID: g-1  (Quiet work)*", {{"g-1", "Quiet work", true}}},
      {"name ending in a star keeps it", "Power Scheme GUID: g-1  (Turbo*) *", {{"g-1", "Turbo*", true}}},
      {"inactive star name", "Power Scheme GUID: g-1  (Turbo*)", {{"g-1", "Turbo*", false}}},
      {"only the closing bracket goes", "Power Scheme GUID: g-1  (Plan (copy))", {{"g-1", "Plan (copy)", false}}},
      {"active name with brackets", "Power Scheme GUID: g-1  (Plan (copy)) *", {{"g-1", "Plan (copy)", true}}},
      {"blank after closing bracket", "Power Scheme GUID: g-1  (Gaming (fast)) ", {{"g-1", "Gaming (fast)", false}}},
      {"no closing bracket", "Power Scheme GUID: g-1  (Open", {{"g-1", "Open", false}}},
      {"empty name", "Power Scheme GUID: g-1  () *", {{"g-1", "", true}}},
      {"leading blanks and tab", " \t Power Scheme GUID: g-1  (Indented)", {{"g-1", "Indented", false}}},
      {"Unicode blanks trimmed", "\xC2\xA0Power Scheme GUID:\xE3\x80\x80g-1  ( Spaced )\xC2\xA0",
       {{"g-1", "Spaced", false}}},
      {"guid trimmed of extra blanks", "Power Scheme GUID:    g-1     (Wide)", {{"g-1", "Wide", false}}},
      {"one space before bracket", "Power Scheme GUID: g-1 (Narrow)", {}},
      {"bare prefix", "Power Scheme GUID:", {}},
      {"prefix in another case", "power scheme guid: g-1  (Lower)", {}},
      {"other text first", "Scheme Power Scheme GUID: g-1  (Late)", {}},
      {"empty output", "", {}},
      {"blank lines only", "\r\n\r\n  \n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_power_plan_listing(c.line), c.expected) << c.label;
}

TEST(ParsePowerPlanListing, SkipsOtherLinesBetweenSchemes) {
  const auto plans = parse_power_plan_listing(
      "Power Scheme GUID: a  (One)\n\nsomething else\nPower Scheme GUID: b (bad)\r\nPower Scheme GUID: c  (Three) *\n");
  const std::vector<PowerPlanInfo> expected = {{"a", "One", false}, {"c", "Three", true}};
  EXPECT_EQ(plans, expected);
}

TEST(PowerPlanInfoJson, WritesKeysInAscendingOrder) {
  // Keys come out as guid, isActive, name in that order, and an empty name stays an empty string.
  EXPECT_EQ(record_json(PowerPlanInfo{kHigh, "", true}).dump(),
            std::string("{\"guid\":\"") + kHigh + "\",\"isActive\":true,\"name\":\"\"}");
}

TEST(ParseDuplicatedSchemeGuid, TakesTheFirstWordOfTheFirstQualifyingLine) {
  struct Case {
    const char* label;
    const char* output;
    std::optional<std::string> expected;
  };
  // Unlike the listing parser, this one needs the prefix at the very start of the line with no
  // indent. It takes the first word after the prefix, ending at any blank, including non-ASCII
  // ones or a carriage return. A line whose tail holds only blanks is passed over for the next
  // qualifying line.
  const Case cases[] = {
      {"usual", "Power Scheme GUID: 0f8fad5b-d9cb-469f-a165-70867728950e  (High performance)\r\n",
       "0f8fad5b-d9cb-469f-a165-70867728950e"},
      {"no blank after prefix", "Power Scheme GUID:abc  (x)", "abc"},
      {"carriage return ends the word", "Power Scheme GUID: abc\r\n", "abc"},
      {"Unicode blank ends the word", "Power Scheme GUID:\xC2\xA0" "abc\xE2\x80\x83(x)", "abc"},
      {"blank-only tail is skipped", "Power Scheme GUID:   \r\nPower Scheme GUID: second  (x)", "second"},
      {"indented line does not count", "  Power Scheme GUID: indented\nPower Scheme GUID: flush", "flush"},
      {"only an indented line", "  Power Scheme GUID: indented\n", std::nullopt},
      {"no such line", "Unable to perform operation.\r\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_duplicated_scheme_guid(c.output), c.expected) << c.label;
}

// One setting as a Windows in another language labels its lines.
constexpr const char* kTranslatedQuery =
    "GUID du mode de gestion de l'alimentation : 381b4222-f694-41f0-9685-ff5bb260df2e  (Utilisation normale)\n"
    "      Param\xC3\xA8tre minimal possible : 0x00000000\n"
    "      Param\xC3\xA8tre maximal possible : 0x00000064\n"
    "    Index actuel du param\xC3\xA8tre d'alimentation secteur : 0x00000000\n"
    "    Index actuel du param\xC3\xA8tre d'alimentation sur batterie : 0x0000000A\n";

TEST(ParseSettingIndices, TakesTheLastTwoIndicesPluggedInFirst) {
  struct Case {
    const char* label;
    std::string output;
    std::optional<SettingIndices> expected;
  };
  // Only hex after a colon counts, and the last two such values are taken, plugged in first and on
  // battery second. In the translated case the minimum and maximum lines come earlier and are
  // ignored, and 0x0000000A reads as 10. A value needs 0x followed by hex digits and is refused
  // with more than eight of them, even when small, as in 0x000000001.
  const Case cases[] = {
      {"English", test::threshold_query("Power Scheme GUID: x  (Balanced)\r\n", "0x0000001e", "0x00000064"),
       SettingIndices{30, 100}},
      {"translated labels, upper-case digits", kTranslatedQuery, SettingIndices{0, 10}},
      {"largest index", "A: 0x0\nB: 0xFFFFFFFF", SettingIndices{0, 0xFFFFFFFFu}},
      {"only one index", "    Current AC Power Setting Index: 0x00000001\r\n", std::nullopt},
      {"a refusal", "The power scheme, subgroup or setting specified does not exist.\r\n", std::nullopt},
      {"not hex after the colon", "A: 0x0000001g\nB: 100\nC: 0x\nD: 0x000000001", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_setting_indices(c.output), c.expected) << c.label;
}

TEST(IsSchemeGuid, AcceptsHyphenatedHexOnly) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {kBalanced, true},
      {"8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", true},
      {"{8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c}", false},
      {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635", false},
      {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635cc", false},
      {"8c5e7fdae8bf-4a96-9a85-a6e23a8c635c-", false},
      {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635g", false},
      {"SCHEME_MIN", false},
      {"/restoredefaultschemes", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_scheme_guid(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace qb
