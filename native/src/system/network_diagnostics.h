#pragma once
// Three fixed checks of the network connection, run one after another: a
// public host name resolves, the default gateway answers a ping, a public
// resolver answers a ping.
#include "platform/name_resolver.h"
#include "platform/process_runner.h"
#include <string>
#include <vector>

#include "util/json_record.h"
#include "util/result.h"

namespace qb {

struct NetworkCheck {
  std::string details;
  std::string name;
  bool passed = false;
};

// The three checks and whether all passed; keys ascending, as the report
// has always been written.
struct NetworkDiagnostics {
  std::vector<NetworkCheck> checks;
  bool passed = false;
};

template <class Visit>
void each_field(const NetworkCheck& r, Visit&& field) {
  field("details", r.details);
  field("name", r.name);
  field("passed", r.passed);
}

template <class Visit>
void each_field(const NetworkDiagnostics& r, Visit&& field) {
  field("checks", r.checks);
  field("passed", r.passed);
}

// Failed checks are results; the one error is a gateway ping that cannot
// run at all (the runner's text), which ends the run without a report.
Result<NetworkDiagnostics> run_network_diagnostics(ProcessRunner& runner, NameResolver& names);

}  // namespace qb
