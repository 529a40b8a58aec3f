#include "hardware/snapshot_json.h"

#include <optional>
#include <type_traits>
#include <vector>

#include "util/json_text.h"

namespace qb {
namespace {

// Each record's JSON fields, declared once: the key the front end reads and
// the member it comes from, in the order they are written. The front end's
// SystemInfo type is held against what these write by a test of the
// program's reply (tests/e2e/snapshot-shape.test.mjs).
template <class Visit>
void each_field(const CpuInfo& r, Visit&& field) {
  field("name", r.name);
  field("cores", r.cores);
  field("threads", r.threads);
  field("usage", r.usage);
  field("temperature", r.temperature);
  field("clockSpeed", r.clock_speed);
}

template <class Visit>
void each_field(const GpuInfo& r, Visit&& field) {
  field("name", r.name);
  field("vendor", r.vendor);
  field("memoryTotal", r.memory_total);
  field("memoryUsed", r.memory_used);
  field("usage", r.usage);
  field("temperature", r.temperature);
  field("clockSpeed", r.clock_speed);
  field("driverVersion", r.driver_version);
}

template <class Visit>
void each_field(const MemoryInfo& r, Visit&& field) {
  field("total", r.total);
  field("used", r.used);
  field("available", r.available);
}

template <class Visit>
void each_field(const StorageDevice& r, Visit&& field) {
  field("name", r.name);
  field("type", r.type);
  field("total", r.total);
  field("used", r.used);
  field("available", r.available);
}

template <class Visit>
void each_field(const OsInfo& r, Visit&& field) {
  field("name", r.name);
  field("version", r.version);
  field("build", r.build);
  field("architecture", r.architecture);
}

template <class Visit>
void each_field(const MotherboardInfo& r, Visit&& field) {
  field("manufacturer", r.manufacturer);
  field("model", r.model);
  field("biosVersion", r.bios_version);
}

template <class Visit>
void each_field(const NetworkInfo& r, Visit&& field) {
  field("adapter", r.adapter);
  field("ip", r.ip);
  field("gateway", r.gateway);
  field("dns", r.dns);
  field("status", r.status);
}

template <class Visit>
void each_field(const SystemInfo& r, Visit&& field) {
  field("cpu", r.cpu);
  field("gpu", r.gpu);
  field("memory", r.memory);
  field("storage", r.storage);
  field("os", r.os);
  field("motherboard", r.motherboard);
  field("network", r.network);
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
ordered_json value_json(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, uint64_t>) {
    return value;
  } else if constexpr (std::is_same_v<T, float>) {
    return float_to_json(value);
  } else if constexpr (is_optional<T>::value) {
    return value ? value_json(*value) : ordered_json(nullptr);
  } else if constexpr (is_vector<T>::value) {
    ordered_json items = ordered_json::array();
    for (const auto& item : value) items.push_back(value_json(item));
    return items;
  } else {
    ordered_json object = ordered_json::object();
    each_field(value, [&object](const char* key, const auto& member) { object[key] = value_json(member); });
    return object;
  }
}

}  // namespace

std::string serialize_hardware_snapshot(const SystemInfo& info) { return to_json_text(value_json(info)); }

}  // namespace qb
