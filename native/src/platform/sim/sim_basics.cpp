#include "platform/sim/sim_basics.h"

#include <arpa/inet.h>

#include <algorithm>
#include <thread>

#include "platform/sim/sim_machine.h"
#include "platform/windows_error.h"
#include "util/text.h"

namespace qb {
namespace {

constexpr const char* kDefaultUser = "User";

bool is_ip_literal(const std::string& host) {
  unsigned char buf[16];
  return ::inet_pton(AF_INET, host.c_str(), buf) == 1 || ::inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

std::string with_port(const std::string& address, uint16_t port) {
  if (address.find(':') != std::string::npos) return "[" + address + "]:" + std::to_string(port);
  return address + ":" + std::to_string(port);
}

// A stable address in the benchmarking range 198.18.0.0/15 for a name the
// host table does not list, so any name resolves while "online" is on.
std::string synthetic_address(const std::string& host) {
  uint32_t h = 2166136261u;
  for (char c : ascii_lower(host)) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return "198." + std::to_string(18 + ((h >> 16) & 1)) + "." + std::to_string((h >> 8) & 0xFF) + "." +
         std::to_string(1 + (h & 0xFF) % 254);
}

// Names under the reserved ".invalid" domain never resolve, nor do single
// labels other than localhost, so tests and users can see a failed lookup.
bool ends_with_invalid(const std::string& host) {
  const std::string lower = ascii_lower(host);
  return lower.size() >= 8 && lower.compare(lower.size() - 8, 8, ".invalid") == 0;
}

}  // namespace

void seed_sim_machine(json& doc) {
  const std::string profile = std::string("C:\\Users\\") + kDefaultUser;
  doc["elevated"] = true;
  doc["user"] = kDefaultUser;
  doc["current_directory"] = "C:\\Windows\\System32";
  doc["online"] = true;
  doc["environment"] = {
      {"ALLUSERSPROFILE", "C:\\ProgramData"},
      {"APPDATA", profile + "\\AppData\\Roaming"},
      {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
      {"COMPUTERNAME", "DESKTOP-QB7K2M4"},
      {"ComSpec", "C:\\WINDOWS\\system32\\cmd.exe"},
      {"HOMEDRIVE", "C:"},
      {"HOMEPATH", std::string("\\Users\\") + kDefaultUser},
      {"LOCALAPPDATA", profile + "\\AppData\\Local"},
      {"NUMBER_OF_PROCESSORS", std::to_string(std::max(1u, std::thread::hardware_concurrency()))},
      {"OS", "Windows_NT"},
      {"Path",
       "C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\WINDOWS\\System32\\Wbem;C:\\WINDOWS\\System32\\WindowsPowerShell\\v1.0\\;"
       "C:\\Program Files\\NVIDIA Corporation\\NVIDIA app\\NvDLISR;" + profile + "\\AppData\\Local\\Microsoft\\WindowsApps;"},
      {"PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC"},
      {"PROCESSOR_ARCHITECTURE", "AMD64"},
      {"ProgramData", "C:\\ProgramData"},
      {"ProgramFiles", "C:\\Program Files"},
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"PUBLIC", "C:\\Users\\Public"},
      {"SystemDrive", "C:"},
      {"SystemRoot", "C:\\WINDOWS"},
      {"TEMP", profile + "\\AppData\\Local\\Temp"},
      {"TMP", profile + "\\AppData\\Local\\Temp"},
      {"USERDOMAIN", "DESKTOP-QB7K2M4"},
      {"USERNAME", kDefaultUser},
      {"USERPROFILE", profile},
      {"windir", "C:\\WINDOWS"},
  };
  doc["hosts"] = {
      {"localhost", {"127.0.0.1", "::1"}},
      {"www.microsoft.com", {"23.51.200.117"}},
      {"www.google.com", {"142.250.185.68"}},
      {"dns.google", {"8.8.8.8", "8.8.4.4"}},
      {"one.one.one.one", {"1.1.1.1", "1.0.0.1"}},
      {"www.cloudflare.com", {"104.16.124.96", "104.16.123.96"}},
  };
  doc["temperature_sensors"] = json::array({{{"label", "CPU Package"}, {"celsius", 46.0}},
                                            {{"label", "Motherboard"}, {"celsius", 38.0}}});
  doc["extra_volumes"] = json::array();
}

SimShape sim_machine_shape() {
  using namespace sim_shape;
  return object({
      {"elevated", boolean()},
      {"user", text()},
      {"environment", map_of(text())},
      {"current_directory", text()},
      {"online", boolean()},
      {"hosts", map_of(list_of(text()))},
      {"temperature_sensors", list_of(object({{"label", text()}, {"celsius", number()}}))},
      {"extra_volumes", list_of(object({{"mount_point", text()},
                                        {"removable", boolean()},
                                        {"total_bytes", number()},
                                        {"free_bytes", number()}}))},
      {"open_files", list_of(text())},
  });
}

bool SimElevation::is_elevated() {
  bool elevated = true;
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto it = doc.find("elevated");
    if (it != doc.end() && it->is_boolean()) elevated = it->get<bool>();
  });
  return elevated;
}

Result<void> SimElevation::set_elevated(bool elevated) {
  return state_->update(kSimMachineArea, [&](json& doc) { doc["elevated"] = elevated; });
}

std::optional<std::string> SimEnvironment::variable(const std::string& name) {
  std::optional<std::string> out;
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto env = doc.find("environment");
    if (env == doc.end() || !env->is_object()) return;
    for (auto it = env->begin(); it != env->end(); ++it) {
      if (iequals_ascii(it.key(), name) && it->is_string()) {
        out = it->get<std::string>();
        return;
      }
    }
  });
  return out;
}

Result<void> SimEnvironment::set_variable(const std::string& name, const std::optional<std::string>& value) {
  return state_->update(kSimMachineArea, [&](json& doc) {
    json& env = doc["environment"];
    if (!env.is_object()) env = json::object();
    for (auto it = env.begin(); it != env.end(); ++it) {
      if (iequals_ascii(it.key(), name)) {
        env.erase(it);
        break;
      }
    }
    if (value) env[name] = *value;
  });
}

std::string SimEnvironment::user() {
  std::string user = kDefaultUser;
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto it = doc.find("user");
    if (it != doc.end() && it->is_string() && !it->get<std::string>().empty()) user = it->get<std::string>();
  });
  return user;
}

// The known folders come from the user's profile, not from the variables, as
// SHGetKnownFolderPath does.
Result<std::string> SimEnvironment::user_profile() { return "C:\\Users\\" + user(); }
Result<std::string> SimEnvironment::roaming_app_data() { return "C:\\Users\\" + user() + "\\AppData\\Roaming"; }
Result<std::string> SimEnvironment::local_app_data() { return "C:\\Users\\" + user() + "\\AppData\\Local"; }
Result<std::string> SimEnvironment::windows_folder() { return std::string("C:\\WINDOWS"); }
std::vector<std::string> SimEnvironment::program_files_folders() {
  return {"C:\\Program Files", "C:\\Program Files (x86)"};
}

Result<std::string> SimEnvironment::temp_path() {
  return temp_path_from_variables([this](const std::string& n) { return variable(n); }, "C:\\WINDOWS");
}

Result<std::vector<std::string>> SimNameResolver::resolve(const std::string& host_and_port) {
  auto parsed = parse_host_and_port(host_and_port);
  if (!parsed) return parsed.error();
  const std::string& host = parsed->host;
  if (is_ip_literal(host)) return std::vector<std::string>{with_port(host, parsed->port)};
  bool online = true;
  std::vector<std::string> addresses;
  state_->view(kSimMachineArea, [&](const json& doc) {
    auto on = doc.find("online");
    if (on != doc.end() && on->is_boolean()) online = on->get<bool>();
    auto hosts = doc.find("hosts");
    if (hosts == doc.end() || !hosts->is_object()) return;
    for (auto it = hosts->begin(); it != hosts->end(); ++it) {
      if (!iequals_ascii(it.key(), host) || !it->is_array()) continue;
      for (const auto& a : *it) {
        if (a.is_string()) addresses.push_back(a.get<std::string>());
      }
    }
  });
  const bool loopback = iequals_ascii(host, "localhost");
  if (!online && !loopback) return windows_error(win_error::kHostNotFound);
  if (addresses.empty()) {
    if (loopback) {
      addresses = {"127.0.0.1"};
    } else if (host.empty() || host.find('.') == std::string::npos || ends_with_invalid(host)) {
      return windows_error(win_error::kHostNotFound);
    } else {
      addresses = {synthetic_address(host)};
    }
  }
  std::vector<std::string> out;
  for (const auto& a : addresses) out.push_back(with_port(a, parsed->port));
  return out;
}

}  // namespace qb
