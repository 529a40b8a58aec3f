#pragma once
// Setting the IPv4 DNS servers of the connection in use, and giving them
// back to DHCP, through netsh. Both ask the adapter query first for the
// interface to change. Changes are applied directly and not recorded.
#include <optional>
#include <string>

#include "platform/process_runner.h"
#include "util/result.h"

namespace qb {

// Sets `primary` as the only static server, then adds `secondary` second.
// Both must be dotted IPv4 addresses; they are checked before anything runs.
// An empty or blank `secondary` counts as none.
// A failed secondary step leaves the primary in place.
Result<void> change_dns(ProcessRunner& runner, const std::string& primary,
                        const std::optional<std::string>& secondary);

// Lets DHCP supply the servers again.
Result<void> restore_dns(ProcessRunner& runner);

}  // namespace qb
