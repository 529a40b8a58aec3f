/*
 * Tests the listing, status and category JSON built from the catalogue. available_tweaks reads
 * each tweak's live value from the registry, and record_json turns the results into ordered JSON.
 * The checks compare either single fields or the whole serialised text, whose keys come out in
 * ascending order.
 */
#include <gtest/gtest.h>

#include "support/registry_hives.h"
#include "support/sim_test_machine.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_listing.h"

namespace qb {
namespace {

using test::CU;
using test::LM;

// Two values are set live; every other tweak reads from an empty registry.
TEST(TweakListing, EveryEntryInOrderWithItsLiveValue) {
  test::SimTestMachine sim;
  sim.set_value(LM, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", reg_dword(38));
  sim.set_value(CU, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled", reg_dword(1));

  const ordered_json listing = record_json(available_tweaks(*sim.machine().registry));
  const auto catalog = registry_tweak_catalog();
  ASSERT_EQ(listing.size(), catalog.size());
  for (size_t i = 0; i < catalog.size(); ++i) {
    EXPECT_EQ(listing[i]["id"], catalog[i].id);
    // Every listed entry carries the same 19 keys, whatever its state.
    EXPECT_EQ(listing[i].size(), 19u);
  }
  // Indexes follow catalogue order: 0 is the priority tweak and 4 is game mode, and index 7 is
  // checked by its id.
  const ordered_json& priority = listing[0];
  EXPECT_EQ(priority["current_value"], "38");
  EXPECT_EQ(priority["is_applied"], true);
  const ordered_json& game_mode = listing[4];
  EXPECT_EQ(game_mode["current_value"], "1");
  EXPECT_EQ(game_mode["is_applied"], true);
  // No key at all: listed as NotSet, never an error.
  const ordered_json& policy = listing[7];
  EXPECT_EQ(policy["id"], "game-dvr-policy");
  EXPECT_EQ(policy["current_value"], "NotSet");
  EXPECT_EQ(policy["is_applied"], false);
}

// The listing is built straight from a definition and the text "126" without touching any
// registry; 126 differs from the recommended 127, and is_applied comes out false.
TEST(TweakListing, SerialisesTheNineteenKeysAscending) {
  const auto filter = find_tweak("keyboard-filter-keys");
  ASSERT_TRUE(filter);
  EXPECT_EQ(
      to_json_text(record_json(TweakListing{*filter, "126"})),
      R"({"category_id":"input","compatibility_requirements":"Windows 10/11","current_value":"126",)"
      R"("description":"Ignores brief or repeated keystrokes.","expected_benefit":"Reduced accidental input",)"
      R"("explanation":"FilterKeys helps prevent accidental keystrokes by ignoring rapid or brief key presses.",)"
      R"("id":"keyboard-filter-keys","is_applied":false,"name":"Filter Keys","original_value":"126",)"
      R"("recommended_value":"127","registry_path":"HKCU\\Control Panel\\Accessibility\\Keyboard Response",)"
      R"("registry_type":"REG_SZ","registry_value_name":"Flags","requires_admin":false,"requires_restart":false,)"
      R"("risk_rating":"low","rollback_command":"reg delete \"HKCU\\Control Panel\\Accessibility\\Keyboard Response\" /v Flags /f",)"
      R"("verification_command":"reg query \"HKCU\\Control Panel\\Accessibility\\Keyboard Response\" /v Flags"})");
}

// On an empty machine, game mode is not applied even though its original and recommended values
// are both "1", since being applied depends on the live value alone.
TEST(TweakStatus, ReportsCurrentDefaultAndRecommended) {
  test::SimTestMachine sim;
  const auto game_mode = find_tweak("game-mode");
  ASSERT_TRUE(game_mode);
  EXPECT_EQ(to_json_text(record_json(tweak_status(*sim.machine().registry, *game_mode))),
            R"({"current":"NotSet","isApplied":false,"original":"1","recommended":"1"})");
  sim.set_value(CU, "Software\\Microsoft\\GameBar", "AutoGameModeEnabled", reg_dword(1));
  EXPECT_EQ(to_json_text(record_json(tweak_status(*sim.machine().registry, *game_mode))),
            R"({"current":"1","isApplied":true,"original":"1","recommended":"1"})");
}

// The second category, gaming, has a sort_order of 2, one above its position in the list.
TEST(TweakCategoriesJson, SevenObjectsWithFiveKeys) {
  const ordered_json categories = record_json(category_listing());
  ASSERT_EQ(categories.size(), 7u);
  EXPECT_EQ(to_json_text(categories[1]),
            R"({"description":"Game Mode, graphics preferences, and gaming-related Windows settings",)"
            R"("icon":"gamepad-2","id":"gaming","name":"Gaming Optimisation","sort_order":2})");
}

}  // namespace
}  // namespace qb
