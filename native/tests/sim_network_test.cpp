#include "platform/sim/network/sim_network.h"

#include <gtest/gtest.h>

#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::run_tool;
using test::SimTestMachine;
using test::SimTestMachineOptions;

constexpr const char* kAdapterScript = "$a = Get-NetIPConfiguration | Select-Object -First 1";

std::string adapter_query(Machine& m) {
  return run_tool(m, "powershell", {"-NoProfile", "-Command", kAdapterScript}).stdout_bytes;
}

void change(SimTestMachine& sim, const char* area, const std::function<void(json&)>& fn) {
  ASSERT_TRUE(sim.machine().state->update(area, fn).ok());
}

TEST(SimAdapterQuery, AnswersTheConnectedAdapterAsCompactJson) {
  SimTestMachine sim(test::seeded_machine());
  EXPECT_EQ(adapter_query(sim.machine()),
            "{\"adapter\":\"Ethernet\",\"dns\":[\"192.168.1.1\"],\"gateway\":\"192.168.1.1\",\"ip\":\"192.168.1.42\"}\r\n");

  change(sim, kSimNetworkArea, [](json& doc) { doc["adapters"][0]["gateway"] = ""; });
  EXPECT_EQ(adapter_query(sim.machine()),
            "{\"adapter\":\"Ethernet\",\"dns\":[\"192.168.1.1\"],\"gateway\":null,\"ip\":\"192.168.1.42\"}\r\n");

  change(sim, kSimNetworkArea, [](json& doc) { doc["adapters"][0]["status"] = "Disconnected"; });
  const auto out = run_tool(sim.machine(), "powershell", {"-NoProfile", "-Command", kAdapterScript});
  EXPECT_EQ(out.exit_code, 0u);
  EXPECT_EQ(out.stdout_bytes, "");
}

TEST(SimNetsh, SetsAddsAndRestoresDnsServersPersistently) {
  SimTestMachine sim(test::seeded_machine());
  auto netsh = [&](std::vector<std::string> args) { return run_tool(sim.machine(), "netsh", std::move(args)); };
  EXPECT_EQ(netsh({"interface", "ip", "set", "dns", "name=\"Ethernet\"", "source=static", "addr=1.1.1.1",
                   "register=primary"})
                .exit_code,
            0u);
  EXPECT_EQ(netsh({"interface", "ip", "add", "dns", "name=\"Ethernet\"", "addr=1.0.0.1", "index=2"}).exit_code, 0u);
  EXPECT_EQ(netsh({"int", "ipv4", "add", "dns", "name=Ethernet", "addr=9.9.9.9", "index=1"}).exit_code, 0u);

  auto restarted = sim.reopen();
  EXPECT_EQ(adapter_query(*restarted),
            "{\"adapter\":\"Ethernet\",\"dns\":[\"9.9.9.9\",\"1.1.1.1\",\"1.0.0.1\"],\"gateway\":\"192.168.1.1\","
            "\"ip\":\"192.168.1.42\"}\r\n");

  EXPECT_EQ(
      run_tool(*restarted, "netsh", {"interface", "ip", "set", "dns", "name=\"ethernet\"", "source=dhcp"}).exit_code,
      0u);
  EXPECT_NE(adapter_query(*restarted).find("\"dns\":[\"192.168.1.1\"]"), std::string::npos);
}

TEST(SimNetsh, PrintsFailuresOnStandardOutputWithExitCodeOne) {
  SimTestMachine sim(test::seeded_machine());
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"interface", "ip", "set", "dns", "name=\"None\"", "source=dhcp"},
       "The filename, directory name, or volume label syntax is incorrect.\r\n\r\n"},
      {{"interface", "ip", "set", "dns", "name=\"Ethernet\"", "source=static", "addr=1.1.1", "register=primary"},
       "The parameter is incorrect.\r\n\r\n"},
      {{"interface", "ip", "add", "dns", "name=\"Ethernet\"", "addr=", "index=2"}, "The parameter is incorrect.\r\n\r\n"},
      {{"interface", "ip", "add", "dns", "name=\"Ethernet\"", "addr=192.168.1.1", "index=2"},
       "The object already exists.\r\n\r\n"},
      {{"interface", "ip", "show", "dns"}, "The following command was not found: interface ip show dns.\r\n"},
  };
  // A server already in the static list cannot be added again.
  ASSERT_EQ(run_tool(sim.machine(), "netsh",
                {"interface", "ip", "set", "dns", "name=\"Ethernet\"", "source=static", "addr=192.168.1.1"})
                .exit_code,
            0u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto out = run_tool(sim.machine(), "netsh", cases[i].args);
    EXPECT_EQ(out.exit_code, 1u) << i;
    EXPECT_EQ(out.stdout_bytes, cases[i].text) << i;
  }

  sim.set_elevated(false);
  const auto denied =
      run_tool(sim.machine(), "netsh", {"interface", "ip", "set", "dns", "name=\"Ethernet\"", "source=dhcp"});
  EXPECT_EQ(denied.exit_code, 1u);
  EXPECT_EQ(denied.stdout_bytes, "The requested operation requires elevation (Run as administrator).\r\n\r\n");
}

TEST(SimPing, AnswersFromTheMachinesNetworkState) {
  struct Case {
    const char* label;
    std::function<void(SimTestMachine&)> arrange;
    const char* target;
    uint32_t exit_code;
    const char* expected_line;  // one line of the output
  };
  const Case cases[] = {
      {"gateway answers", nullptr, "192.168.1.1", 0, "Reply from 192.168.1.1: bytes=32 time=1ms TTL=64\r\n"},
      {"internet answers", nullptr, "1.1.1.1", 0, "Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n"},
      {"names resolve first", nullptr, "one.one.one.one", 0, "Pinging one.one.one.one [1.1.1.1] with 32 bytes of data:"},
      {"own address", nullptr, "192.168.1.42", 0, "Reply from 192.168.1.42: bytes=32 time<1ms TTL=128\r\n"},
      {"loopback", nullptr, "127.0.0.1", 0, "time<1ms TTL=128"},
      {"absent neighbour", nullptr, "192.168.1.77", 0,
       "Reply from 192.168.1.42: Destination host unreachable.\r\n"},
      {"gateway down",
       [](SimTestMachine& s) { change(s, kSimNetworkArea, [](json& d) { d["gateway_reachable"] = false; }); },
       "192.168.1.1", 1, "Request timed out.\r\n"},
      {"internet behind a dead gateway",
       [](SimTestMachine& s) { change(s, kSimNetworkArea, [](json& d) { d["gateway_reachable"] = false; }); },
       "1.1.1.1", 1, "Request timed out.\r\n"},
      {"offline", [](SimTestMachine& s) { change(s, kSimMachineArea, [](json& d) { d["online"] = false; }); },
       "1.1.1.1", 1, "    Packets: Sent = 2, Received = 0, Lost = 2 (100% loss),\r\n"},
      {"offline names", [](SimTestMachine& s) { change(s, kSimMachineArea, [](json& d) { d["online"] = false; }); },
       "one.one.one.one", 1, "Ping request could not find host one.one.one.one. Please check the name and try again."},
      {"no adapter up",
       [](SimTestMachine& s) { change(s, kSimNetworkArea, [](json& d) { d["adapters"][0]["status"] = "Disabled"; }); },
       "1.1.1.1", 1, "PING: transmit failed. General failure. \r\n"},
      {"no gateway",
       [](SimTestMachine& s) { change(s, kSimNetworkArea, [](json& d) { d["adapters"][0]["gateway"] = ""; }); },
       "1.1.1.1", 1, "PING: transmit failed. General failure. \r\n"},
  };
  for (const auto& c : cases) {
    SimTestMachine sim(test::seeded_machine());
    if (c.arrange) c.arrange(sim);
    const auto out = run_tool(sim.machine(), "ping", {"-n", "2", "-w", "1500", c.target});
    EXPECT_EQ(out.exit_code, c.exit_code) << c.label << "\n" << out.stdout_bytes;
    EXPECT_NE(out.stdout_bytes.find(c.expected_line), std::string::npos) << c.label << "\n" << out.stdout_bytes;
    EXPECT_EQ(out.stderr_bytes, "") << c.label;
  }
}

TEST(SimPing, PrintsTheWholeReport) {
  SimTestMachine sim(test::seeded_machine());
  EXPECT_EQ(run_tool(sim.machine(), "ping", {"-n", "2", "-w", "1500", "1.1.1.1"}).stdout_bytes,
            "\r\nPinging 1.1.1.1 with 32 bytes of data:\r\n"
            "Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n"
            "Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n"
            "\r\nPing statistics for 1.1.1.1:\r\n"
            "    Packets: Sent = 2, Received = 2, Lost = 0 (0% loss),\r\n"
            "Approximate round trip times in milli-seconds:\r\n"
            "    Minimum = 14ms, Maximum = 14ms, Average = 14ms\r\n");
  const struct {
    std::vector<std::string> args;
    const char* text;
  } refused[] = {
      {{"-n", "2"}, "IP address must be specified.\r\n"},
      {{"-x", "1.1.1.1"}, "Bad option -x.\r\n"},
      {{"-n", "0", "1.1.1.1"}, "Bad value for option -n, valid range is from 1 to 4294967295.\r\n"},
  };
  for (const auto& r : refused) {
    const auto out = run_tool(sim.machine(), "ping", r.args);
    EXPECT_EQ(out.exit_code, 1u);
    EXPECT_EQ(out.stdout_bytes, r.text);
  }
}

}  // namespace
}  // namespace qb
