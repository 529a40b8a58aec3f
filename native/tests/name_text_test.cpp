#include "util/name_text.h"

#include <gtest/gtest.h>

#include "support/sim_command_app.h"

namespace qb {
namespace {

using namespace std::string_literals;

TEST(NameText, RefusesControlCharactersAndOverlongNames) {
  struct Case {
    std::string name;
    const char* error;  // null: accepted
  };
  const std::string longest(256, 'a');
  const std::string longest_wide = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += "\xC3\xA9";  // é: 256 characters in 512 bytes
    return s;
  }();
  const Case cases[] = {
      {"Gaming", nullptr},
      {"", nullptr},
      {"Tab-free name with spaces & 'quotes'", nullptr},
      {longest, nullptr},
      {longest_wide, nullptr},
      {"a\0b"s, "Plan name must not contain control characters"},
      {"a\nb", "Plan name must not contain control characters"},
      {"a\rb", "Plan name must not contain control characters"},
      {"a\tb", "Plan name must not contain control characters"},
      {"\x1b[2J", "Plan name must not contain control characters"},
      {"a\x7f", "Plan name must not contain control characters"},
      {"a\xC2\x85", "Plan name must not contain control characters"},  // NEL, a C1 control
      {longest + "a", "Plan name must be at most 256 characters long"},
      {longest_wide + "a", "Plan name must be at most 256 characters long"},
  };
  for (const auto& c : cases) {
    const Result<void> r = check_name("Plan", c.name);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error_text(), c.error);
    } else {
      EXPECT_TRUE(r.ok()) << c.name << ": " << r.error_text();
    }
  }
}

// Spaces as the page's trim() sees them: Unicode White_Space and the BOM.
TEST(NameText, BlankNamesAreRefusedOnlyWhenAsked) {
  struct Case {
    std::string name;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {"", "Plan name must not be blank"},
      {"   ", "Plan name must not be blank"},
      {"\xE3\x80\x80\xC2\xA0\xE2\x80\x8A\xEF\xBB\xBF", "Plan name must not be blank"},
      {" x ", nullptr},
      {" \xE2\x80\x8B ", nullptr},  // a zero-width space is no White_Space
      {" \xE3\x80", nullptr},        // a cut character is not a space
      {"\t", "Plan name must not contain control characters"},
      {std::string(257, ' '), "Plan name must be at most 256 characters long"},
  };
  for (const auto& c : cases) {
    const Result<void> r = check_name("Plan", c.name, BlankName::Refused);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error_text(), c.error);
    } else {
      EXPECT_TRUE(r.ok()) << c.name << ": " << r.error_text();
    }
  }
  EXPECT_TRUE(check_name("Plan", "   ").ok()) << "blank names pass unless refused";
}

TEST(NameText, NamesThatReadAsOneShareAKey) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Taken", "taken", true},
      {"Battery Saver", "battery saver ", true},
      {"Battery Saver", "\xEF\xBB\xBF\xE3\x80\x80" "BATTERY SAVER\t", true},  // BOM, ideographic space, tab
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},                   // Été, éTÉ
      {"Battery  Saver", "Battery Saver", false},  // inner spaces count
      {"Taken", "Taken\xE2\x80\x8B", false},        // a zero-width space is no White_Space
      {"Taken", "Taken2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(name_key(c.a) == name_key(c.b), c.same) << c.a << " / " << c.b;
}

TEST(NameText, EchoIsBoundedAndShowsControlCharacters) {
  EXPECT_EQ(echoed_name("Game-Mode"), "Game-Mode");
  EXPECT_EQ(echoed_name("a\0b\n\x7f\xC2\x85z"s), "a\\u0000b\\u000a\\u007f\\u0085z");
  EXPECT_EQ(echoed_name(std::string(256, 'x')), std::string(256, 'x'));
  EXPECT_EQ(echoed_name(std::string(1 << 20, 'x')), std::string(256, 'x') + "...");
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xE2\x82\xAC";  // €
  std::string kept;
  for (int i = 0; i < 256; ++i) kept += "\xE2\x82\xAC";
  EXPECT_EQ(echoed_name(wide), kept + "...") << "cut between characters, never inside one";
}

// Each name below would reach a tool's command line (or the stored
// profiles); nothing of the command may run.
TEST(NameText, CommandsRefuseNamesBeforeDoingAnything) {
  test::SimCommandApp app(test::seeded_machine());
  const json plans = app.ok("get_power_plans");
  const json profiles = app.ok("get_optimisation_profiles");
  const json services = app.ok("get_services");
  const std::string overlong(257, 'n');
  struct Case {
    const char* command;
    json payload;
    const char* error;
  };
  const Case cases[] = {
      {"create_power_plan", {{"name", "Fast\0 /delete"s}}, "Power plan name must not contain control characters"},
      {"create_power_plan", {{"name", overlong}}, "Power plan name must be at most 256 characters long"},
      {"create_power_plan", {{"name", "\xEF\xBB\xBF "}}, "Power plan name must not be blank"},
      {"create_restore_point", {{"name", "Before\r\nGet-Process"}}, "Restore point name must not contain control characters"},
      {"create_restore_point", {{"name", overlong}}, "Restore point name must be at most 256 characters long"},
      {"create_optimisation_profile",
       {{"name", "Mine\x1b"}, {"description", ""}, {"tweakIds", json::array()}},
       "Profile name must not contain control characters"},
      {"manage_service", {{"name", "Spooler\0x"s}, {"action", "stop"}}, "Service name must not contain control characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(app.error(c.command, c.payload), c.error) << c.command;
  EXPECT_EQ(app.ok("get_power_plans"), plans);
  EXPECT_EQ(app.ok("get_optimisation_profiles"), profiles);
  EXPECT_EQ(app.ok("get_services"), services);
  EXPECT_EQ(app.rows("SELECT id FROM restore_points"), json::array());

  // Texts from the page that come back in an error are bounded too.
  EXPECT_EQ(app.error("set_active_power_plan", {{"planGuid", std::string(100000, 'g')}}),
            "Invalid power plan GUID: " + std::string(256, 'g') + "...");
  EXPECT_EQ(app.error(std::string(5000, 'c') + "\n"), "Command " + std::string(256, 'c') + "... not found");
  EXPECT_EQ(app.error("apply_tweak", {{"tweakId", "x\ny"}}), "Unknown tweak: x\\u000ay");
}

}  // namespace
}  // namespace qb
