#pragma once
// The snapshot's view of the active connection, from the adapter query.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "hardware/system_info.h"
#include "platform/machine.h"
#include "util/json_text.h"
#include "util/result.h"

namespace qb {

// How long the snapshot's network figures are reused, in whole seconds: the
// connection changes rarely, and each reading starts PowerShell.
inline constexpr int64_t kNetworkReadingMaxAgeSeconds = 30;

// Members of the wrong JSON type read as their defaults ("Unknown" or
// empty); a failed query gives the defaults throughout.
NetworkInfo network_info_from_adapter(const Result<json>& adapter);

// The network figures on their own schedule, apart from the other readings:
// read again only once older than kNetworkReadingMaxAgeSeconds on the
// machine's clock. The snapshot takes them before it takes the monitor's
// lock, so a slow adapter query holds up no other snapshot, scan or reading.
// Several threads may use one at once; one that finds the figures stale
// while another reads them waits for that reading rather than start its own.
class NetworkReading {
 public:
  explicit NetworkReading(std::shared_ptr<Machine> machine) : machine_(std::move(machine)) {}
  // The figures, read first when stale.
  NetworkInfo current();
  // The figures as last read, whatever their age; read only when there are
  // none yet.
  NetworkInfo latest();
  // Drops the figures after this program changed the connection (the DNS
  // servers), so the next snapshot shows the change. A reading under way
  // ends first.
  void forget();
  // Reads the figures now, whatever their age, and keeps them: for a reader
  // who asked for what Windows says at this moment (another program may
  // have changed the connection). A reading under way ends first, and is
  // not taken for this one, as it may have begun before the question.
  NetworkInfo afresh();

 private:
  NetworkInfo read_locked();

  std::shared_ptr<Machine> machine_;
  std::mutex mutex_;
  std::optional<std::pair<std::chrono::steady_clock::time_point, NetworkInfo>> last_;
};

}  // namespace qb
