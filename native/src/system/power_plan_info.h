#pragma once
// One power plan as powercfg lists it; also read by the hardware snapshot.
#include <string>

#include "util/json_record.h"

namespace qb {

struct PowerPlanInfo {
  std::string guid;  // as powercfg prints it
  std::string name;  // without the parentheses and the active mark
  bool is_active = false;

  bool operator==(const PowerPlanInfo&) const = default;
};

// Keys ascending, as plans have always been written.
template <class Visit>
void each_field(const PowerPlanInfo& r, Visit&& field) {
  field("guid", r.guid);
  field("isActive", r.is_active);
  field("name", r.name);
}

}  // namespace qb
