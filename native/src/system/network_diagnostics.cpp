#include "system/network_diagnostics.h"

#include <optional>
#include <string>

#include "system/ip_address.h"
#include "system/network_texts.h"
#include "windows_tools/network_adapter.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

using namespace network_texts;

NetworkCheck check(const char* name, bool passed, const std::string& details) {
  return NetworkCheck{details, name, passed};
}

Result<std::string> ping(ProcessRunner& runner, const std::string& target) {
  return run_listing_tool(runner, "ping", {"-n", "2", "-w", "1500", target});
}

NetworkCheck resolution_check(NameResolver& names) {
  const std::string host = kProbeHost;
  const bool resolved = names.resolve(host + ":" + kProbePort).ok();
  return check(kCheckDns, resolved, resolved ? host + kResolvedSuffix : kLookupFailed);
}

// The gateway the adapter query names, when it is one ping can be given.
// The text comes from a tool's output and becomes ping's operand, so only
// an IPv4 address is taken: anything else could read as a switch.
std::optional<std::string> default_gateway(ProcessRunner& runner) {
  auto info = get_network_adapter_info(runner);
  if (!info) return std::nullopt;
  auto it = info->find("gateway");
  if (it == info->end() || !it->is_string()) return std::nullopt;
  std::string gateway = it->get<std::string>();
  if (!is_ipv4_address(gateway)) return std::nullopt;
  return gateway;
}

Result<NetworkCheck> gateway_check(ProcessRunner& runner) {
  const auto gateway = default_gateway(runner);
  if (!gateway) return check(kCheckGateway, false, kNoGateway);
  auto answered = ping(runner, *gateway);
  if (!answered) return answered.error();
  const bool passed =
      answered->find(kTimedOut) == std::string::npos && answered->find(kUnreachable) == std::string::npos;
  return check(kCheckGateway, passed, kPingPrefix + *gateway);
}

NetworkCheck internet_check(ProcessRunner& runner) {
  auto answered = ping(runner, kPublicResolver);
  const bool passed = answered && answered->find(kTtlMark) != std::string::npos;
  return check(kCheckInternet, passed, std::string(kPingPrefix) + kPublicResolver);
}

}  // namespace

Result<NetworkDiagnostics> run_network_diagnostics(ProcessRunner& runner, NameResolver& names) {
  std::vector<NetworkCheck> checks;
  checks.push_back(resolution_check(names));
  auto gateway = gateway_check(runner);
  if (!gateway) return gateway.error();
  checks.push_back(std::move(*gateway));
  checks.push_back(internet_check(runner));
  bool all = true;
  for (const auto& c : checks) all = all && c.passed;
  return NetworkDiagnostics{std::move(checks), all};
}

}  // namespace qb
