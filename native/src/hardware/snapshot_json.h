#pragma once
// The compact JSON text of a SystemInfo, as the snapshot commands answer it.
//
// Keys follow the record's declaration order and are always present; an
// absent optional is null, as is any float that is not finite. Floats take
// the shortest form that reads back as the same float and always carry a
// fraction or an exponent, so whole numbers read "35.0". Invalid UTF-8 in a
// text (from a tool or the registry) is repaired, so the reply stays valid.
#include <string>

#include "hardware/system_info.h"

namespace qb {

std::string serialize_hardware_snapshot(const SystemInfo& info);

}  // namespace qb
