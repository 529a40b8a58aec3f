#include "platform/sim/network/sim_network.h"

#include "platform/sim/network/sim_network_data.h"
#include "platform/sim/network/sim_network_state.h"

namespace qb {

void seed_sim_network(json& doc) {
  using namespace sim_network_data;
  doc["adapters"] = json::array({
      {{"alias", kWiredAlias},
       {"status", "Up"},
       {"ipv4", kWiredAddress},
       {"prefix_length", kWiredPrefix},
       {"gateway", kHomeGateway},
       {"dhcp_dns", {kHomeGateway}},
       {"dns_source", "dhcp"},
       {"static_dns", json::array()}},
      {{"alias", kWirelessAlias},
       {"status", "Disconnected"},
       {"ipv4", ""},
       {"gateway", ""},
       {"dhcp_dns", json::array()},
       {"dns_source", "dhcp"},
       {"static_dns", json::array()}},
  });
  doc["gateway_reachable"] = true;
}

namespace {

SimShape network_shape() {
  using namespace sim_shape;
  return object({
      {"adapters", list_of(object({{"alias", text()},
                                   {"status", text()},
                                   {"ipv4", text()},
                                   {"prefix_length", whole_number()},
                                   {"gateway", text()},
                                   {"dhcp_dns", list_of(text())},
                                   {"dns_source", text()},
                                   {"static_dns", list_of(text())}}))},
      {"gateway_reachable", boolean()},
  });
}

}  // namespace

ProcessOutput run_sim_adapter_query(const SimContext& machine) {
  const auto adapter = sim_network::first_up_adapter(machine.state->read(kSimNetworkArea));
  if (!adapter) return sim_stdout("");
  // Unset values come out of PowerShell as $null.
  auto text_or_null = [](const std::string& v) { return v.empty() ? json(nullptr) : json(v); };
  const json answer{{"adapter", adapter->alias},
                    {"dns", adapter->dns},
                    {"gateway", text_or_null(adapter->gateway)},
                    {"ip", text_or_null(adapter->ipv4)}};
  return sim_stdout(answer.dump() + "\r\n");
}

Result<void> install_sim_network(SimSetup& setup) {
  if (auto r = setup.state->define_area(kSimNetworkArea, seed_sim_network, network_shape()); !r) return r;
  setup.tools->add_tool("netsh", run_sim_netsh);
  setup.tools->add_tool("ping", run_sim_ping);
  setup.tools->add_powershell_handler(PowerShellHandler{
      "network adapter query",
      [](const std::string& script) { return script.find("Get-NetIPConfiguration") != std::string::npos; },
      [](const SimContext& machine, const std::string&) -> Result<ProcessOutput> {
        return run_sim_adapter_query(machine);
      },
  });
  return {};
}

}  // namespace qb
