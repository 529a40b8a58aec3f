#include "platform/sim/sim_machine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/elevation.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/name_resolver.h"
#include "platform/system_info_reader.h"
#include "platform/uuid_generator.h"
#include "support/platform_fakes.h"
#include "support/scratch_dir.h"
#include "support/sim_test_machine.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

using test::SimTestMachine;
using test::SimTestMachineOptions;

SimTestMachineOptions seeded_without_areas() {
  SimTestMachineOptions o;
  o.seed = SimSeed::Defaults;
  return o;
}

// Readers of a document take a missing member as its default, but one of
// the wrong kind used to fail a reading inside a command (poisoning the
// monitor lock) or be taken as empty and written back over the file. Every
// area's file is checked when the machine opens.
TEST(SimMachine, AStateFileWithAMemberOfTheWrongKindStopsTheStartAndIsKept) {
  struct Case {
    const char* area;
    const char* text;
    const char* fault;
  };
  const Case cases[] = {
      {"machine", R"({"temperature_sensors":[{"label":5,"celsius":40}]})",
       "temperature_sensors[0].label: expected text, found a whole number"},
      {"machine", R"({"extra_volumes":[{"mount_point":null,"total_bytes":1}]})",
       "extra_volumes[0].mount_point: expected text, found null"},
      {"machine", R"({"environment":{"TEMP":["D:/Temp"]}})", "environment.TEMP: expected text, found a list"},
      {"registry", R"({"HKEY_LOCAL_MACHINE":{"keys":{"SOFTWARE":{"values":[{"name":"x","type":"REG_SZ"}]}}}})",
       "HKEY_LOCAL_MACHINE.keys.SOFTWARE.values[0].type: expected a whole number from 0 to 4294967295, found text"},
      {"registry", R"({"HKEY_CURRENT_USER":{"keys":{"Software":{"keys":[]}}}})",
       "HKEY_CURRENT_USER.keys.Software.keys: expected an object, found a list"},
      {"registry", R"({"HKEY_CURRENT_USER":"none"})", "HKEY_CURRENT_USER: expected an object, found text"},
      {"network", R"({"adapters":[{"alias":"Ethernet","dhcp_dns":"192.168.1.1"}]})",
       "adapters[0].dhcp_dns: expected a list, found text"},
      {"services", R"({"services":[{"Name":"Spooler","stoppable":"yes"}]})",
       "services[0].stoppable: expected true or false, found text"},
      {"power", R"({"schemes":[{"guid":"x","settings":{"sub":1}}]})",
       "schemes[0].settings.sub: expected an object, found a whole number"},
      {"cleanup", R"({"recycle_bin":[{"name":"a.zip","size":"5 KB"}]})",
       "recycle_bin[0].size: expected a number, found text"},
      {"hardware", R"({"processors":[{"cores":"8"}]})", "processors[0].cores: expected a whole number, found text"},
      {"system_restore", R"({"checkpoints":[{"creation_time":1.5e9}]})",
       "checkpoints[0].creation_time: expected a whole number, found a fraction"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir;
    const auto folder = dir.path() / "simulated-windows";
    std::filesystem::create_directories(folder);
    const auto file = folder / (std::string(c.area) + ".json");
    std::ofstream(file) << c.text;
    SimOptions options;
    options.sync_writes = false;
    auto opened = open_sim_machine(dir.path(), options);
    ASSERT_FALSE(opened.ok()) << c.area << " " << c.text;
    EXPECT_EQ(opened.error_text(),
              "the simulated machine state file " + file.string() + " holds a value of the wrong kind at " + c.fault);
    std::ifstream in(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.text);
  }
}

TEST(SimMachine, UnknownProgramAnswersTheMissingProgramError) {
  SimTestMachine sim;
  auto r = sim.machine().processes->run({"defrag", {"C:"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "The system cannot find the file specified. (os error 2)");
  EXPECT_FALSE(sim.machine().processes->run({"C:\\Windows\\System32\\sc.exe", {"query"}}).ok());
}

TEST(SimMachine, ToolsAreFoundByNameWithoutCaseOrExeSuffix) {
  SimTestMachine sim;
  sim.add_tool("powercfg", [](const SimContext&, const ProcessRequest& req) -> Result<ProcessOutput> {
    return sim_stdout("args:" + std::to_string(req.args.size()) + "\r\n");
  });
  for (const char* name : {"powercfg", "POWERCFG", "powercfg.exe", "PowerCfg.EXE"}) {
    auto r = sim.machine().processes->run({name, {"/list"}});
    ASSERT_TRUE(r.ok()) << name;
    EXPECT_EQ(r->stdout_bytes, "args:1\r\n");
  }
}

TEST(SimMachine, PowerShellScriptsGoToTheFirstMatchingHandler) {
  SimTestMachine sim;
  auto& tools = *sim.machine().tools;
  tools.add_powershell_handler({"services", [](const std::string& s) { return s.find("Get-Service") != std::string::npos; },
                                [](const SimContext&, const std::string& s) -> Result<ProcessOutput> {
                                  std::string out = "[";
                                  out += std::to_string(s.size());
                                  out += "]";
                                  return sim_stdout(out);
                                }});
  tools.add_powershell_handler({"all", [](const std::string&) { return true; },
                                [](const SimContext&, const std::string&) -> Result<ProcessOutput> {
                                  return sim_stdout("fallback");
                                }});
  auto r = sim.machine().processes->run({"powershell", {"-NoProfile", "-Command", "Get-Service | ConvertTo-Json"}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->stdout_bytes, "[28]");  // the script text whole
  r = sim.machine().processes->run({"powershell", {"-NoProfile", "-Command", "Get-Date"}});
  EXPECT_EQ(r->stdout_bytes, "fallback");
}

TEST(SimMachine, PowerShellWithoutAHandlerReportsAnUnknownCommand) {
  SimTestMachine sim;
  auto r = sim.machine().processes->run({"powershell", {"-NoProfile", "-Command", "Frobnicate-Thing -Now"}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->exit_code, 1u);
  EXPECT_TRUE(r->stdout_bytes.empty());
  EXPECT_EQ(r->stderr_bytes.rfind("Frobnicate-Thing : The term 'Frobnicate-Thing' is not recognized", 0), 0u);
  auto hidden = run_listing_tool(*sim.machine().processes, kPowerShell, powershell_args("Nope"));
  ASSERT_FALSE(hidden.ok());
  EXPECT_EQ(hidden.error_text().rfind("Nope : The term 'Nope'", 0), 0u);
}

TEST(SimMachine, ToolsSeeAndChangeTheSharedState) {
  SimTestMachine sim;
  ASSERT_TRUE(sim.machine().state->define_area("counter", nullptr).ok());
  sim.add_tool("tick", [](const SimContext& m, const ProcessRequest&) -> Result<ProcessOutput> {
    int n = 0;
    auto r = m.state->update("counter", [&](json& d) { n = d["n"] = d.value("n", 0) + 1; });
    if (!r) return r.error();
    return sim_stdout(std::to_string(n));
  });
  (void)sim.machine().processes->run({"tick", {}});
  auto second = sim.machine().processes->run({"tick", {}});
  EXPECT_EQ(second->stdout_bytes, "2");
  auto again = sim.reopen();
  ASSERT_TRUE(again->state->define_area("counter", nullptr).ok());
  EXPECT_EQ(again->state->read("counter")["n"], 2);
}

TEST(SimMachine, ElevationSwitchPersistsAndGuardsTheMachineHive) {
  SimTestMachine sim(seeded_without_areas());
  EXPECT_TRUE(sim.machine().elevation->is_elevated());
  sim.set_elevated(false);
  auto again = sim.reopen();
  EXPECT_FALSE(again->elevation->is_elevated());
  auto key = again->registry->create_key(RegistryHive::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                                         RegistryAccess::AllAccess);
  EXPECT_EQ(key.error_text(), "Access is denied. (os error 5)");
}

TEST(SimMachine, EnvironmentAndKnownFoldersOfTheSeededUser) {
  SimTestMachine sim(seeded_without_areas());
  Environment& env = *sim.machine().environment;
  EXPECT_EQ(env.variable("localappdata"), "C:\\Users\\User\\AppData\\Local");
  EXPECT_EQ(env.variable("SystemDrive"), "C:");
  EXPECT_FALSE(env.variable("QB_NOT_SET"));
  EXPECT_EQ(*env.roaming_app_data(), "C:\\Users\\User\\AppData\\Roaming");
  EXPECT_EQ(*env.local_app_data(), "C:\\Users\\User\\AppData\\Local");
  EXPECT_EQ(*env.temp_path(), "C:\\Users\\User\\AppData\\Local\\Temp\\");
  EXPECT_EQ(*env.windows_folder(), "C:\\WINDOWS");
  // The folders exist in the sandbox from the first start.
  EXPECT_TRUE(sim.machine().files->metadata(*env.temp_path()).ok());
  EXPECT_TRUE(sim.machine().files->metadata("C:\\Windows\\Temp").ok());
}

TEST(SimMachine, PowerShellReadsTheScriptAfterCommand) {
  SimTestMachine sim;
  std::vector<std::string> scripts;
  sim.machine().tools->add_powershell_handler({"record", [](const std::string&) { return true; },
                                               [&](const SimContext&, const std::string& s) -> Result<ProcessOutput> {
                                                 scripts.push_back(s);
                                                 return sim_stdout("");
                                               }});
  ProcessRunner& run = *sim.machine().processes;
  (void)run.run({"powershell", {"-NoProfile", "-Command", "Get-Date; Write-Output ok"}});
  (void)run.run({"powershell.exe", {"-c", "Get-Date", "-Format", "o"}});
  auto none = run.run({"powershell", {"-NoProfile"}});
  EXPECT_EQ(scripts, (std::vector<std::string>{"Get-Date; Write-Output ok", "Get-Date -Format o"}));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->exit_code, 0u);
}

TEST(SimMachine, VariablesAreSetPersistentlyAndReadWithoutCase) {
  SimTestMachine sim;
  sim.set_variable("LOCALAPPDATA", "D:\\Local");
  sim.set_variable("localappdata", "E:\\Local");
  auto again = sim.reopen();
  EXPECT_EQ(again->environment->variable("LocalAppData"), "E:\\Local");
  EXPECT_EQ(*again->environment->temp_path(), "C:\\WINDOWS\\");  // no TMP, TEMP or USERPROFILE
}

TEST(TempPathFromVariables, FollowsTheOrderOfGetTempPath2) {
  auto from = [](std::map<std::string, std::string> vars) {
    return temp_path_from_variables(
        [&](const std::string& n) -> std::optional<std::string> {
          auto it = vars.find(n);
          return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        "C:\\WINDOWS");
  };
  EXPECT_EQ(from({{"TMP", "D:\\t"}, {"TEMP", "E:\\t"}}), "D:\\t\\");
  EXPECT_EQ(from({{"TEMP", "E:\\t\\"}}), "E:\\t\\");
  EXPECT_EQ(from({{"TMP", ""}, {"USERPROFILE", "C:\\Users\\U"}}), "C:\\Users\\U\\");
  EXPECT_EQ(from({}), "C:\\WINDOWS\\");
}

TEST(SimMachine, NameResolutionNeverLeavesTheMachine) {
  SimTestMachine sim(seeded_without_areas());
  NameResolver& names = *sim.machine().names;
  EXPECT_EQ(*names.resolve("dns.google:443"), (std::vector<std::string>{"8.8.8.8:443", "8.8.4.4:443"}));
  EXPECT_EQ(*names.resolve("1.1.1.1:53"), std::vector<std::string>{"1.1.1.1:53"});
  EXPECT_EQ(*names.resolve("[::1]:80"), std::vector<std::string>{"[::1]:80"});
  auto other = names.resolve("www.example.org:443");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->front().rfind("198.1", 0), 0u);
  EXPECT_EQ(names.resolve("no-such-host.invalid:443").error_text(), "No such host is known. (os error 11001)");
  EXPECT_EQ(names.resolve("www.google.com").error_text(), "invalid socket address");
  EXPECT_EQ(names.resolve("www.google.com:70000").error_text(), "invalid socket address");
  ASSERT_TRUE(sim.machine().state->update(kSimMachineArea, [](json& d) { d["online"] = false; }).ok());
  EXPECT_EQ(names.resolve("dns.google:443").error_text(), "No such host is known. (os error 11001)");
  EXPECT_TRUE(names.resolve("localhost:80").ok());
}

TEST(SimMachine, SystemInformationMixesLiveFiguresWithWindowsFacts) {
  SimTestMachine sim(seeded_without_areas());
  SystemInfoReader& info = *sim.machine().sysinfo;
  info.refresh_processors();
  info.refresh_processors();
  info.refresh_memory();
  EXPECT_EQ(info.os_long_name(), "Windows 11 Pro");
  EXPECT_EQ(info.os_version(), "11 (22631)");
  EXPECT_EQ(info.kernel_version(), "22631");
  const auto cpus = info.processors();
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(cpus.front().brand, "AMD Ryzen 7 7800X3D 8-Core Processor         ");
  EXPECT_GT(info.memory().total_bytes, 0u);
  const auto volumes = info.volumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().mount_point, "C:\\");
  EXPECT_GT(volumes.front().total_bytes, 0u);
  EXPECT_FALSE(info.temperature_sensors().empty());
}

TEST(SimMachine, ToolsSeeTheInjectedClock) {
  SimTestMachineOptions options;
  auto clock = std::make_shared<test::FakeClock>();
  options.clock = clock;
  options.uuids = std::make_shared<test::SequentialUuidGenerator>();
  SimTestMachine sim(options);
  sim.add_tool("now", [](const SimContext& m, const ProcessRequest&) -> Result<ProcessOutput> {
    return sim_stdout(std::to_string(m.clock->filetime_now()) + " " + m.uuids->new_uuid_v4());
  });
  clock->advance(std::chrono::seconds(1));
  auto r = sim.machine().processes->run({"now", {}});
  EXPECT_EQ(r->stdout_bytes, "133485408010000000 00000000-0000-4000-8000-000000000001");
}

TEST(SimMachine, OpenSimulatedMachineGivesTheDefaultPc) {
  test::ScratchDir dir;
  auto m = open_simulated_machine(dir.path());
  ASSERT_TRUE(m.ok()) << m.error_text();
  for (const void* part : {(const void*)(*m)->registry.get(), (const void*)(*m)->processes.get(),
                           (const void*)(*m)->elevation.get(), (const void*)(*m)->environment.get(),
                           (const void*)(*m)->files.get(), (const void*)(*m)->sysinfo.get(),
                           (const void*)(*m)->clock.get(), (const void*)(*m)->uuids.get(),
                           (const void*)(*m)->names.get()}) {
    EXPECT_NE(part, nullptr);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "simulated-windows" / "registry.json"));
  const std::string id = (*m)->uuids->new_uuid_v4();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
}

}  // namespace
}  // namespace qb
