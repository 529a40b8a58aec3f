#include "system/dns_settings.h"

#include <algorithm>

#include "system/ip_address.h"
#include "system/network_texts.h"
#include "util/name_text.h"
#include "util/text.h"
#include "util/unicode_text.h"
#include "windows_tools/network_adapter.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

using namespace network_texts;

// netsh re-parses its own command line, so a quotation mark inside the name
// would end the quoted value early and let the rest read as more parameters.
Result<std::string> interface_argument(ProcessRunner& runner) {
  auto info = get_network_adapter_info(runner);
  if (!info) return info.error();
  const std::string name = dns_interface_name(*info);
  for (unsigned char c : name) {
    if (c == '"' || c < 0x20) return Error(kUnusableInterfacePrefix + quote_text(name));
  }
  return "name=\"" + name + "\"";
}

// A bad address comes back in the error, but no more of it than of any
// other text the page sends: its first 256 characters, then "...".
std::string shown_address(const std::string& address) {
  size_t end = 0;
  for (size_t characters = 0; end < address.size() && characters < kMaxNameLength; ++characters) {
    end += std::max<size_t>(1, utf8_char_length(address, end));
  }
  end = std::min(end, address.size());
  if (end == address.size()) return quote_text(address);
  return quote_text(std::string_view(address).substr(0, end)) + "...";
}

Result<void> checked_address(const std::string& address) {
  if (is_ipv4_address(address)) return {};
  return Error(kInvalidDnsAddressPrefix + shown_address(address));
}

Result<void> netsh(ProcessRunner& runner, const std::vector<std::string>& args) {
  auto ran = run_action_tool(runner, "netsh", args);
  if (!ran) return ran.error();
  return {};
}

}  // namespace

Result<void> change_dns(ProcessRunner& runner, const std::string& primary,
                        const std::optional<std::string>& given_secondary) {
  // The page sends the secondary field as it stands, so an empty or blank
  // field means no secondary server rather than a bad address.
  std::optional<std::string> secondary = given_secondary;
  if (secondary && !has_non_white_space(*secondary)) secondary.reset();
  if (auto ok = checked_address(primary); !ok) return ok;
  if (secondary) {
    if (auto ok = checked_address(*secondary); !ok) return ok;
  }
  auto name = interface_argument(runner);
  if (!name) return name.error();
  if (auto set = netsh(runner, {"interface", "ip", "set", "dns", *name, "source=static", "addr=" + primary,
                                "register=primary"});
      !set) {
    return set;
  }
  if (!secondary) return {};
  return netsh(runner, {"interface", "ip", "add", "dns", *name, "addr=" + *secondary, "index=2"});
}

Result<void> restore_dns(ProcessRunner& runner) {
  auto name = interface_argument(runner);
  if (!name) return name.error();
  return netsh(runner, {"interface", "ip", "set", "dns", *name, "source=dhcp"});
}

}  // namespace qb
