#include "windows_tools/network_adapter.h"

#include "util/json_reader.h"
#include "util/unicode_text.h"
#include "windows_tools/network_adapter_script.h"
#include "windows_tools/network_adapter_texts.h"
#include "windows_tools/tool_runner.h"

namespace qb {

Result<json> get_network_adapter_info(ProcessRunner& runner) {
  auto ran = run_listing_tool(runner, kPowerShell, powershell_args(kNetworkAdapterScript));
  if (!ran) return ran.error();
  return read_network_adapter_output(*ran);
}

Result<json> read_network_adapter_output(std::string_view output) {
  const std::string_view text = trim_white_space(output);
  if (text.empty()) {
    return json{{"adapter", "None"}, {"dns", json::array()}, {"gateway", ""}, {"ip", ""}, {"status", "Disconnected"}};
  }
  auto parsed = parse_json(text);
  if (!parsed) return parsed.error();
  json info = std::move(*parsed);
  if (info.is_null()) info = json::object();
  if (!info.is_object()) return Error(network_adapter_texts::kAdapterQueryNotObject);
  info["status"] = "Connected";
  return info;
}

std::string dns_interface_name(const json& adapter_info) {
  auto it = adapter_info.find("adapter");
  if (it != adapter_info.end() && it->is_string()) return it->get<std::string>();
  return network_adapter_texts::kFallbackInterface;
}

}  // namespace qb
