#include "hardware/cpu_temperature.h"

#include <cmath>

#include "hardware/hardware_scripts.h"
#include "hardware/number_text.h"
#include "util/unicode_text.h"
#include "windows_tools/tool_runner.h"

namespace qb {
namespace {

bool plausible(float celsius) { return celsius >= kMinPlausibleCelsius && celsius <= kMaxPlausibleCelsius; }

}  // namespace

std::optional<float> thermal_zone_celsius(std::string_view output) {
  const auto tenths_kelvin = parse_f32(trim_white_space(output));
  if (!tenths_kelvin) return std::nullopt;
  // Kept in f32 throughout so the rounding matches what the zone's figure
  // means at single precision.
  const float celsius = *tenths_kelvin / 10.0f + (-273.15f);
  if (!plausible(celsius)) return std::nullopt;
  return std::round(celsius * 10.0f) / 10.0f;
}

std::optional<float> cpu_sensor_celsius(const std::vector<TemperatureSensor>& sensors) {
  for (const auto& sensor : sensors) {
    const std::string label = to_lower_full(sensor.label);
    if (label.find("cpu") == std::string::npos && label.find("package") == std::string::npos &&
        label.find("core") == std::string::npos) {
      continue;
    }
    if (!plausible(sensor.celsius)) return std::nullopt;
    return sensor.celsius;
  }
  return std::nullopt;
}

std::optional<float> read_cpu_temperature(ProcessRunner& runner, SystemInfoReader& reader,
                                          std::chrono::milliseconds time_limit) {
  if (auto output = run_powershell_query(runner, hardware_scripts::kThermalZone, time_limit)) {
    if (auto celsius = thermal_zone_celsius(*output)) return celsius;
  }
  return cpu_sensor_celsius(reader.temperature_sensors());
}

}  // namespace qb
