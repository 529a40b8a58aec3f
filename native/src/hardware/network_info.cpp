#include "hardware/network_info.h"

#include "platform/clock.h"
#include "windows_tools/network_adapter.h"

namespace qb {
namespace {

std::string text_member(const json& obj, const char* name, const char* fallback) {
  if (!obj.is_object()) return fallback;
  auto it = obj.find(name);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

NetworkInfo network_info_from_adapter(const Result<json>& adapter) {
  static const json kNothing;
  const json& info = adapter ? *adapter : kNothing;
  NetworkInfo net;
  net.adapter = text_member(info, "adapter", "Unknown");
  net.ip = text_member(info, "ip", "");
  net.gateway = text_member(info, "gateway", "");
  if (info.is_object()) {
    if (auto it = info.find("dns"); it != info.end() && it->is_array()) {
      for (const auto& server : *it) {
        if (server.is_string()) net.dns.push_back(server.get<std::string>());
      }
    }
  }
  net.status = text_member(info, "status", "Unknown");
  return net;
}

NetworkInfo NetworkReading::current() {
  std::lock_guard lock(mutex_);
  const auto now = machine_->clock->monotonic_now();
  if (last_ && std::chrono::duration_cast<std::chrono::seconds>(now - last_->first).count() <
                   kNetworkReadingMaxAgeSeconds) {
    return last_->second;
  }
  return read_locked();
}

NetworkInfo NetworkReading::latest() {
  std::lock_guard lock(mutex_);
  return last_ ? last_->second : read_locked();
}

void NetworkReading::forget() {
  std::lock_guard lock(mutex_);
  last_.reset();
}

NetworkInfo NetworkReading::afresh() {
  std::lock_guard lock(mutex_);
  return read_locked();
}

NetworkInfo NetworkReading::read_locked() {
  NetworkInfo info = network_info_from_adapter(get_network_adapter_info(*machine_->processes));
  last_.emplace(machine_->clock->monotonic_now(), info);
  return info;
}

}  // namespace qb
