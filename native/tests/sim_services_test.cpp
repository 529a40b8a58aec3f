#include "platform/sim/services/sim_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/sim_test_machine.h"
#include "system/services_data.h"

namespace qb {
namespace {

using test::run_tool;
using test::SimTestMachine;
using test::SimTestMachineOptions;

SimTestMachineOptions services_machine(bool elevated = true) {
  SimTestMachineOptions o = test::seeded_machine();
  o.elevated = elevated;
  return o;
}

std::string service_field(SimMachine& m, const std::string& name, const char* field) {
  std::string out;
  m.state->view(kSimServicesArea, [&](const json& doc) {
    for (const auto& s : doc["services"]) {
      if (s["Name"] == name) out = s[field].get<std::string>();
    }
  });
  return out;
}

TEST(SimServices, ListQueryPrintsTheSelectedPropertiesInOrder) {
  SimTestMachine sim(services_machine());
  const auto out = run_tool(sim.machine(), "powershell",
                       {"-NoProfile", "-Command",
                        "ConvertTo-Json -Compress -InputObject @(Get-CimInstance Win32_Service | Select-Object "
                        "Name,DisplayName,StartMode,State)"});
  EXPECT_EQ(out.exit_code, 0u);
  EXPECT_EQ(out.stdout_bytes.rfind(
                R"js([{"Name":"AppXSvc","DisplayName":"AppX Deployment Service (AppXSVC)","StartMode":"Manual","State":"Stopped"},)js",
                0),
            0u)
      << out.stdout_bytes;
  EXPECT_EQ(json::parse(out.stdout_bytes).size(), 27u);
}

TEST(SimServices, TaskQueryLeavesOutWindowsOwnTasks) {
  SimTestMachine sim(services_machine());
  const auto out = run_tool(sim.machine(), "powershell",
                       {"-NoProfile", "-Command", services_data::kScheduledTaskListScript});
  const json tasks = json::parse(out.stdout_bytes);
  ASSERT_EQ(tasks.size(), 6u);
  for (const auto& t : tasks) EXPECT_EQ(t["TaskPath"], "\\") << t.dump();
  EXPECT_TRUE(tasks[0]["Author"].is_null());
  EXPECT_EQ(tasks[0]["Publisher"], "Microsoft Corporation");
  EXPECT_EQ(tasks[0]["State"], 3);
}

TEST(SimServices, TaskQueryLeavesOutWhatTheScriptsPatternMatches) {
  SimTestMachine sim(services_machine());
  ASSERT_TRUE(sim.machine().state->update(kSimServicesArea, [](json& doc) {
    doc["tasks"].push_back({{"TaskName", "FanSync"}, {"TaskPath", "\\MicrosoftFans\\"}, {"State", 3},
                            {"Author", "Fan Club"}, {"Publisher", nullptr}});
  }));
  const auto names = [&](const std::string& script) {
    const auto out = run_tool(sim.machine(), "powershell", {"-NoProfile", "-Command", script});
    std::vector<std::string> listed;
    for (const auto& t : json::parse(out.stdout_bytes)) listed.push_back(t["TaskPath"].get<std::string>());
    return listed;
  };
  // The program's script keeps the fan folder; the looser pattern would not.
  const auto kept = names(services_data::kScheduledTaskListScript);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "\\MicrosoftFans\\"), 1);
  const auto loose = names("ConvertTo-Json -Compress -InputObject @(Get-ScheduledTask | Where-Object { $_.TaskPath -notlike '\\Microsoft*' })");
  EXPECT_EQ(std::count(loose.begin(), loose.end(), "\\MicrosoftFans\\"), 0);
  EXPECT_EQ(loose.size(), kept.size() - 1);
}

TEST(SimServices, WildcardLikeIgnoresCaseAndBacktracks) {
  struct Case {
    const char* text;
    const char* pattern;
    bool like;
  };
  const Case cases[] = {
      {"\\Microsoft\\Windows\\", "\\Microsoft\\*", true},  {"\\microsoft\\", "\\Microsoft\\*", true},
      {"\\MicrosoftFans\\", "\\Microsoft\\*", false}, {"\\MicrosoftFans\\", "\\Microsoft*", true},
      {"\\", "\\Microsoft\\*", false},                {"abcabd", "*abd", true},
      {"ab", "a?", true},                                 {"a", "a?", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sim_wildcard_like(c.text, c.pattern), c.like) << c.text << " " << c.pattern;
}

TEST(SimNet, StartsAndStopsWithNetsOwnMessages) {
  SimTestMachine sim(services_machine());
  auto out = run_tool(sim.machine(), "net", {"stop", "spooler"});
  EXPECT_EQ(out.exit_code, 0u);
  EXPECT_EQ(out.stdout_bytes,
            "The Print Spooler service is stopping.\r\nThe Print Spooler service was stopped successfully.\r\n\r\n");
  EXPECT_EQ(service_field(sim.machine(), "Spooler", "State"), "Stopped");

  out = run_tool(sim.machine(), "net", {"stop", "Spooler"});
  EXPECT_EQ(out.exit_code, 2u);
  EXPECT_EQ(out.stdout_bytes, "");
  EXPECT_EQ(out.stderr_bytes,
            "The Print Spooler service is not started.\r\n\r\nMore help is available by typing NET HELPMSG 3521.\r\n\r\n");

  out = run_tool(sim.machine(), "net", {"start", "Print Spooler"});  // display names work too
  EXPECT_EQ(out.exit_code, 0u);
  EXPECT_EQ(service_field(sim.machine(), "Spooler", "State"), "Running");
  out = run_tool(sim.machine(), "net", {"start", "Spooler"});
  EXPECT_EQ(out.exit_code, 2u);
  EXPECT_NE(out.stderr_bytes.find("has already been started"), std::string::npos);
}

TEST(SimNet, RefusesUnknownProtectedDisabledAndUnelevated) {
  SimTestMachine sim(services_machine());
  struct Case {
    std::vector<std::string> args;
    const char* stderr_start;
  };
  const Case cases[] = {
      {{"stop", "NoSuchService"}, "The service name is invalid."},
      {{"stop", "RpcSs"}, "The requested pause, continue, or stop is not valid for this service."},
      {{"start", "RemoteRegistry"}, "System error 1058 has occurred."},
  };
  for (const auto& c : cases) {
    const auto out = run_tool(sim.machine(), "net", c.args);
    EXPECT_EQ(out.exit_code, 2u) << c.args[1];
    EXPECT_EQ(out.stderr_bytes.rfind(c.stderr_start, 0), 0u) << out.stderr_bytes;
  }
  sim.set_elevated(false);
  const auto denied = run_tool(sim.machine(), "net", {"stop", "Spooler"});
  EXPECT_EQ(denied.exit_code, 2u);
  EXPECT_EQ(denied.stderr_bytes, "System error 5 has occurred.\r\n\r\nAccess is denied.\r\n\r\n");
  EXPECT_EQ(service_field(sim.machine(), "Spooler", "State"), "Running");
}

TEST(SimSc, ChangesTheStartModeAndPrintsFailuresOnStandardOutput) {
  SimTestMachine sim(services_machine());
  auto out = run_tool(sim.machine(), "sc", {"config", "SysMain", "start=", "disabled"});
  EXPECT_EQ(out.exit_code, 0u);
  EXPECT_EQ(out.stdout_bytes, "[SC] ChangeServiceConfig SUCCESS\r\n");
  EXPECT_EQ(service_field(sim.machine(), "SysMain", "StartMode"), "Disabled");
  EXPECT_EQ(run_tool(sim.machine(), "sc", {"config", "SysMain", "start=", "demand"}).exit_code, 0u);
  EXPECT_EQ(service_field(sim.machine(), "SysMain", "StartMode"), "Manual");

  out = run_tool(sim.machine(), "sc", {"config", "NoSuchService", "start=", "auto"});
  EXPECT_EQ(out.exit_code, 1060u);
  EXPECT_EQ(out.stdout_bytes,
            "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.\r\n\r\n");

  EXPECT_EQ(run_tool(sim.machine(), "sc", {"config", "SysMain", "start=auto"}).exit_code, 1639u);

  sim.set_elevated(false);
  out = run_tool(sim.machine(), "sc", {"config", "SysMain", "start=", "auto"});
  EXPECT_EQ(out.exit_code, 5u);
  EXPECT_EQ(out.stdout_bytes, "[SC] OpenService FAILED 5:\r\n\r\nAccess is denied.\r\n\r\n");
  EXPECT_EQ(service_field(sim.machine(), "SysMain", "StartMode"), "Manual");
}

TEST(SimServices, ChangesSurviveARestart) {
  SimTestMachine sim(services_machine());
  ASSERT_EQ(run_tool(sim.machine(), "net", {"stop", "WSearch"}).exit_code, 0u);
  auto again = sim.reopen();
  EXPECT_EQ(service_field(*again, "WSearch", "State"), "Stopped");
}

}  // namespace
}  // namespace qb
