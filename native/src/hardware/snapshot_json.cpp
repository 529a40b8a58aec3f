#include "hardware/snapshot_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

// Written field by field into one buffer: the dashboard asks for this every
// few seconds and a document tree would only be thrown away.
class SnapshotWriter {
 public:
  SnapshotWriter() { out_.reserve(128); }

  void begin_object() {
    comma();
    out_.push_back('{');
    first_ = true;
  }
  void end_object() {
    out_.push_back('}');
    first_ = false;
  }
  void begin_array(const char* key) {
    this->key(key);
    out_.push_back('[');
    first_ = true;
  }
  void end_array() {
    out_.push_back(']');
    first_ = false;
  }
  void object_key(const char* key) {
    this->key(key);
    out_.push_back('{');
    first_ = true;
  }

  void text(const char* key, const std::string& value) {
    this->key(key);
    string_value(value);
  }
  void text_item(const std::string& value) {
    comma();
    string_value(value);
  }
  void optional_text(const char* key, const std::optional<std::string>& value) {
    if (value) {
      text(key, *value);
    } else {
      this->key(key);
      out_ += "null";
    }
  }
  void unsigned_number(const char* key, uint64_t value) {
    this->key(key);
    out_ += decimal(value);
  }
  void real(const char* key, float value) {
    this->key(key);
    append_json_float(out_, value);
  }
  void optional_real(const char* key, const std::optional<float>& value) {
    if (value) {
      real(key, *value);
    } else {
      this->key(key);
      out_ += "null";
    }
  }

  std::string take() { return std::move(out_); }

 private:
  void comma() {
    if (!first_) out_.push_back(',');
    first_ = false;
  }
  void key(const char* name) {
    comma();
    out_.push_back('"');
    out_ += name;
    out_ += "\":";
  }
  void string_value(const std::string& value) {
    // Texts come from tools and the registry; anything that slipped through
    // undecoded is repaired so the reply stays valid JSON.
    if (is_valid_utf8(value)) {
      escape(value);
    } else {
      escape(utf8_lossy(value));
    }
  }
  void escape(std::string_view value) {
    out_.push_back('"');
    for (const char ch : value) {
      const auto c = static_cast<unsigned char>(ch);
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out_ += buf;
          } else {
            out_.push_back(ch);
          }
      }
    }
    out_.push_back('"');
  }

  std::string out_;
  bool first_ = true;
};

void write_cpu(SnapshotWriter& w, const CpuInfo& cpu) {
  w.object_key("cpu");
  w.text("name", cpu.name);
  w.unsigned_number("cores", cpu.cores);
  w.unsigned_number("threads", cpu.threads);
  w.real("usage", cpu.usage);
  w.optional_real("temperature", cpu.temperature);
  w.optional_real("clockSpeed", cpu.clock_speed);
  w.end_object();
}

void write_gpu(SnapshotWriter& w, const GpuInfo& gpu) {
  w.begin_object();
  w.text("name", gpu.name);
  w.text("vendor", gpu.vendor);
  w.unsigned_number("memoryTotal", gpu.memory_total);
  w.unsigned_number("memoryUsed", gpu.memory_used);
  w.real("usage", gpu.usage);
  w.optional_real("temperature", gpu.temperature);
  w.optional_real("clockSpeed", gpu.clock_speed);
  w.optional_text("driverVersion", gpu.driver_version);
  w.end_object();
}

void write_storage(SnapshotWriter& w, const StorageDevice& d) {
  w.begin_object();
  w.text("name", d.name);
  w.text("type", d.type);
  w.unsigned_number("total", d.total);
  w.unsigned_number("used", d.used);
  w.unsigned_number("available", d.available);
  w.end_object();
}

}  // namespace

void append_json_float(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  const std::string_view text(buf, static_cast<size_t>(end - buf));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

std::string serialize_hardware_snapshot(SystemInfo info) {
  SnapshotWriter w;
  w.begin_object();
  write_cpu(w, info.cpu);

  w.begin_array("gpu");
  for (const auto& gpu : info.gpu) write_gpu(w, gpu);
  w.end_array();

  w.object_key("memory");
  w.unsigned_number("total", info.memory.total);
  w.unsigned_number("used", info.memory.used);
  w.unsigned_number("available", info.memory.available);
  w.end_object();

  w.begin_array("storage");
  for (const auto& d : info.storage) write_storage(w, d);
  w.end_array();

  w.object_key("os");
  w.text("name", info.os.name);
  w.text("version", info.os.version);
  w.text("build", info.os.build);
  w.text("architecture", info.os.architecture);
  w.end_object();

  w.object_key("motherboard");
  w.text("manufacturer", info.motherboard.manufacturer);
  w.text("model", info.motherboard.model);
  w.text("biosVersion", info.motherboard.bios_version);
  w.end_object();

  w.object_key("network");
  w.text("adapter", info.network.adapter);
  w.text("ip", info.network.ip);
  w.text("gateway", info.network.gateway);
  w.begin_array("dns");
  for (const auto& server : info.network.dns) w.text_item(server);
  w.end_array();
  w.text("status", info.network.status);
  w.end_object();

  w.end_object();
  return w.take();
}

}  // namespace qb
