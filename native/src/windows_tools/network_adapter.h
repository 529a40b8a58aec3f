#pragma once
// Which network connection the machine uses, as one PowerShell query answers
// it; also read by the hardware snapshot and the diagnostics.
//
// The answer is a JSON object (keys sorted): connected, the query's own
// members ("adapter", "dns", "gateway", "ip", copied whatever their JSON
// type) with "status": "Connected"; with no adapter up, {"adapter": "None",
// "dns": [], "gateway": "", "ip": "", "status": "Disconnected"}. Readers
// check a member's type before use.
#include <string>
#include <string_view>

#include "platform/process_runner.h"
#include "util/json_text.h"
#include "util/result.h"

namespace qb {

// Runs the query. Fails with the runner's text, the JSON reader's text for
// output that is not JSON, or a fixed text for JSON that is not an object.
Result<json> get_network_adapter_info(ProcessRunner& runner);

// The answer for the query's standard output (the part after the run).
Result<json> read_network_adapter_output(std::string_view output);

// The interface the DNS commands change: `adapter` when it is a text
// (whatever it says), else "Ethernet".
std::string dns_interface_name(const json& adapter_info);

}  // namespace qb
