// The power and network commands end to end on a simulated machine.
#include <gtest/gtest.h>

#include "platform/sim/network/sim_network.h"
#include "platform/sim/power/sim_power.h"
#include "support/power_plan_guids.h"
#include "support/sim_test_machine.h"
#include "support/test_app.h"
#include "windows_tools/network_adapter.h"

namespace qb {
namespace {

using test::SimTestMachine;
using test::SimTestMachineOptions;
using test::TestApp;

using test::kBalanced;
using test::kHigh;
using test::kSaver;

// Builds one plan record in the shape get_power_plans answers with.
json plan(const std::string& guid, const char* name, bool active) {
  return json{{"guid", guid}, {"isActive", active}, {"name", name}};
}

// The three plans the seeded machine starts with, in listing order; only Balanced can carry the
// active mark here.
json default_plans(bool balanced_active) {
  return json::array({plan(kBalanced, "Balanced", balanced_active), plan(kHigh, "High performance", false),
                      plan(kSaver, "Power saver", false)});
}

class PowerNetworkCommands : public ::testing::Test {
 public:
  // Reads the adapter through the simulated machine's process runner, so it sees whatever the
  // commands changed; on failure it records the error and returns null json so the test can go on.
  json adapter() {
    auto info = get_network_adapter_info(*sim_.machine().processes);
    EXPECT_TRUE(info.ok()) << info.error_text();
    return info.ok() ? *info : json();
  }
  // Edits one area of the simulated state directly, bypassing the app, to arrange a condition; a
  // failed update is a fatal failure, though ASSERT only returns from this helper.
  void change(const char* area, const std::function<void(json&)>& fn) {
    ASSERT_TRUE(sim_.machine().state->update(area, fn).ok());
  }

  // The machine is declared before app_, which is built on its shared parts, so this member order
  // must stay.
  SimTestMachine sim_{test::seeded_machine()};
  TestApp app_{sim_.shared()};
};

TEST_F(PowerNetworkCommands, ListsCreatesSwitchesAndResetsPlans) {
  EXPECT_EQ(app_.ok("get_power_plans"), default_plans(true));

  // A newly created plan comes back already active.
  const json created = app_.ok("create_power_plan", {{"name", "Focus"}});
  const std::string guid = created["guid"];
  EXPECT_EQ(created, plan(guid, "Focus", true));
  json plans = app_.ok("get_power_plans");
  ASSERT_EQ(plans.size(), 4u);
  // Creating the plan took the active mark from Balanced, and the new plan is listed last.
  EXPECT_EQ(plans[0]["isActive"], false);
  EXPECT_EQ(plans[3], created);

  // A second plan of the same name is a new scheme and takes over.
  const json second = app_.ok("create_power_plan", {{"name", "Focus"}});
  EXPECT_NE(second["guid"], guid);
  plans = app_.ok("get_power_plans");
  ASSERT_EQ(plans.size(), 5u);
  // The first Focus plan keeps its GUID and name but has lost the mark to the second.
  EXPECT_EQ(plans[3], plan(guid, "Focus", false));
  EXPECT_EQ(plans[4], second);

  // Commands with nothing to answer reply with the json text null.
  EXPECT_EQ(app_.invoke("set_active_power_plan", {{"planGuid", guid}}).text, "null");
  EXPECT_EQ(app_.ok("get_power_plans")[3], plan(guid, "Focus", true));

  // Reset brings back exactly the three defaults, dropping both Focus plans and making Balanced
  // active again.
  EXPECT_EQ(app_.invoke("reset_power_plans").text, "null");
  EXPECT_EQ(app_.ok("get_power_plans"), default_plans(true));
}

TEST_F(PowerNetworkCommands, RejectsPlanChangesPowercfgRefuses) {
  const auto unknown = app_.invoke("set_active_power_plan", {{"planGuid", "00000000-0000-0000-0000-000000000000"}});
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.text, "The power scheme, subgroup or setting specified does not exist.");

  // SCHEME_MAX is not hyphenated hex, so it is refused with the app's own message and the plan
  // list stays as it was.
  const auto malformed = app_.invoke("set_active_power_plan", {{"planGuid", "SCHEME_MAX"}});
  EXPECT_FALSE(malformed.ok);
  EXPECT_EQ(malformed.text, "Invalid power plan GUID: SCHEME_MAX");
  EXPECT_EQ(app_.ok("get_power_plans"), default_plans(true));
}

// The energy saver's battery threshold of the active scheme, by Windows'
// GUIDs: always (100) or never (0), as read back.
TEST_F(PowerNetworkCommands, BatterySaverSetsTheThresholdOfTheActiveSchemeAndAnswersItsReading) {
  const json created = app_.ok("create_power_plan", {{"name", "Road"}});
  // Runs on, then off, against the same active plan, so the off pass also shows the threshold
  // being written back down to 0.
  for (bool enabled : {true, false}) {
    const int threshold = enabled ? 100 : 0;
    EXPECT_EQ(app_.ok("set_battery_saver", {{"enabled", enabled}}),
              (json{{"onBatteryThreshold", threshold}, {"pluggedInThreshold", threshold}}));
    // Reads the simulated power state directly, not through the app, to see which scheme's
    // settings were written.
    const json schemes = sim_.machine().state->read(kSimPowerArea)["schemes"];
    ASSERT_EQ(schemes.size(), 4u);
    EXPECT_EQ(schemes[3]["guid"], created["guid"]);
    EXPECT_EQ(schemes[3]["settings"], (json{{"de830923-a562-41af-a086-e3a2c6bad2da",
                                             {{"e69653ca-cf7f-4f05-aa73-cb833fa90ad4", {{"ac", threshold}, {"dc", threshold}}}}}}));
    EXPECT_EQ(schemes[0]["settings"], json::object()) << "only the active scheme changes";
  }
}

TEST_F(PowerNetworkCommands, ChangesAndRestoresDns) {
  // The seeded adapter starts with a single DNS server.
  EXPECT_EQ(adapter()["dns"], json::array({"192.168.1.1"}));

  EXPECT_EQ(app_.invoke("change_dns", {{"primary", "1.1.1.1"}, {"secondary", "1.0.0.1"}}).text, "null");
  EXPECT_EQ(adapter()["dns"], json::array({"1.1.1.1", "1.0.0.1"}));

  // A null secondary leaves only the primary, and the next call shows that an empty string is
  // treated the same way.
  EXPECT_EQ(app_.invoke("change_dns", {{"primary", "8.8.8.8"}, {"secondary", nullptr}}).text, "null");
  EXPECT_EQ(adapter()["dns"], json::array({"8.8.8.8"}));

  EXPECT_EQ(app_.invoke("change_dns", {{"primary", "9.9.9.9"}, {"secondary", ""}}).text, "null");
  EXPECT_EQ(adapter()["dns"], json::array({"9.9.9.9"}));

  // Restoring brings back the seeded server, whatever was set last.
  EXPECT_EQ(app_.invoke("restore_dns").text, "null");
  EXPECT_EQ(adapter()["dns"], json::array({"192.168.1.1"}));
}

// The snapshot keeps the network figures a while; a change made here shows
// in the next one all the same.
TEST_F(PowerNetworkCommands, TheNextSnapshotShowsTheChangedDns) {
  // Parses the whole system snapshot on each call and picks out its network DNS list.
  auto dns_shown = [&] { return json::parse(app_.invoke("get_system_info").text)["network"]["dns"]; };
  EXPECT_EQ(dns_shown(), json::array({"192.168.1.1"}));
  ASSERT_EQ(app_.invoke("change_dns", {{"primary", "1.1.1.1"}, {"secondary", "1.0.0.1"}}).text, "null");
  EXPECT_EQ(dns_shown(), json::array({"1.1.1.1", "1.0.0.1"}));
  ASSERT_EQ(app_.invoke("restore_dns").text, "null");
  EXPECT_EQ(dns_shown(), json::array({"192.168.1.1"}));
}

TEST_F(PowerNetworkCommands, DnsFailuresReachThePage) {
  // An address with trailing text is refused as a whole and quoted in the error.
  const auto bad = app_.invoke("change_dns", {{"primary", "1.1.1.1 index=1"}});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text, "Invalid DNS server address: \"1.1.1.1 index=1\"");

  // netsh refuses on standard output; the page must hear of it.
  sim_.set_elevated(false);
  const auto denied = app_.invoke("change_dns", {{"primary", "1.1.1.1"}});
  EXPECT_FALSE(denied.ok);
  EXPECT_EQ(denied.text, "The requested operation requires elevation (Run as administrator).");
  // The refused change left the DNS untouched.
  EXPECT_EQ(adapter()["dns"], json::array({"192.168.1.1"}));

  sim_.set_elevated(true);
  // With the first adapter disconnected, restore_dns fails and passes on the tool's own error
  // text.
  change(kSimNetworkArea, [](json& d) { d["adapters"][0]["status"] = "Disconnected"; });
  const auto no_adapter = app_.invoke("restore_dns");
  EXPECT_FALSE(no_adapter.ok);
  EXPECT_EQ(no_adapter.text, "The filename, directory name, or volume label syntax is incorrect.");
}

TEST_F(PowerNetworkCommands, DiagnosticsFollowTheMachinesNetwork) {
  // Each case names an optional arrangement and the expected outcome of the three checks in report
  // order: DNS, gateway, internet.
  struct Case {
    const char* label;
    std::function<void(PowerNetworkCommands&)> arrange;
    bool dns, gateway, internet;
  };
  // Taking the machine offline fails the DNS check but not the gateway check, while a silent
  // gateway fails the internet check but not DNS.
  const Case cases[] = {
      {"healthy", nullptr, true, true, true},
      {"gateway silent",
       [](PowerNetworkCommands& t) { t.change(kSimNetworkArea, [](json& d) { d["gateway_reachable"] = false; }); },
       true, false, false},
      {"internet off", [](PowerNetworkCommands& t) { t.change(kSimMachineArea, [](json& d) { d["online"] = false; }); },
       false, true, false},
      {"unplugged",
       [](PowerNetworkCommands& t) {
         t.change(kSimNetworkArea, [](json& d) { d["adapters"][0]["status"] = "Disconnected"; });
         t.change(kSimMachineArea, [](json& d) { d["online"] = false; });
       },
       false, false, false},
  };
  // Every case first reseeds the network and puts the machine back online, so the previous case's
  // arrangement cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    change(kSimNetworkArea, seed_sim_network);
    change(kSimMachineArea, [](json& d) { d["online"] = true; });
    if (c.arrange) c.arrange(*this);
    const json report = app_.ok("run_network_diagnostics", {{"tool", "ignored"}});
    ASSERT_EQ(report["checks"].size(), 3u);
    EXPECT_EQ(report["checks"][0]["passed"], c.dns);
    EXPECT_EQ(report["checks"][1]["passed"], c.gateway);
    EXPECT_EQ(report["checks"][2]["passed"], c.internet);
    // The overall verdict passes only when all three checks pass.
    EXPECT_EQ(report["passed"], c.dns && c.gateway && c.internet);
  }
}

}  // namespace
}  // namespace qb
