#include "hardware/snapshot_json.h"

namespace qb {

std::string serialize_hardware_snapshot(const SystemInfo& info) { return record_text(info); }

}  // namespace qb
