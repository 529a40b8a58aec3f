#include "hardware/snapshot_json.h"

namespace qb {

std::string serialize_hardware_snapshot(const SystemInfo& info) { return to_json_text(record_json(info)); }

}  // namespace qb
