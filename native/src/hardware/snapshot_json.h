#pragma once
// The JSON of a SystemInfo, as the snapshot commands answer it.
//
// Keys follow the record's declaration order and are always present; an
// absent optional is null, as is any float that is not finite. Floats take
// the shortest form that reads back as the same float and always carry a
// fraction or an exponent, so whole numbers read "35.0". Invalid UTF-8 in a
// text (from a tool or the registry) is repaired, so the reply stays valid.
#include <string>

#include "hardware/system_info.h"
#include "util/json_record.h"

namespace qb {

// Each record's JSON fields, declared once: the key the front end reads and
// the member it comes from, in the order they are written.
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

}  // namespace qb
