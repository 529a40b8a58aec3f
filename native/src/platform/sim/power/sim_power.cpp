#include "platform/sim/power/sim_power.h"

#include "platform/sim/power/sim_power_data.h"

namespace qb {

void seed_sim_power(json& doc) {
  json schemes = json::array();
  for (const auto& s : sim_power_data::kDefaultSchemes) {
    schemes.push_back({{"guid", s.guid}, {"name", s.name}, {"description", s.description}, {"settings", json::object()}});
  }
  doc["schemes"] = std::move(schemes);
  doc["active"] = sim_power_data::kDefaultActive;
}

namespace {

SimShape power_shape() {
  using namespace sim_shape;
  // settings: {subgroup: {setting: {"ac"/"dc": index}}}
  return object({
      {"schemes", list_of(object({{"guid", text()},
                                  {"name", text()},
                                  {"description", text()},
                                  {"settings", map_of(map_of(map_of(whole_number())))}}))},
      {"active", text()},
  });
}

}  // namespace

Result<void> install_sim_power(SimSetup& setup) {
  if (auto r = setup.state->define_area(kSimPowerArea, seed_sim_power, power_shape()); !r) return r;
  setup.tools->add_tool("powercfg", run_sim_powercfg);
  return {};
}

}  // namespace qb
