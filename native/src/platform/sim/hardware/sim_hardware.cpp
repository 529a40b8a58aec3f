#include "platform/sim/hardware/sim_hardware.h"

#include <algorithm>
#include <charconv>

#include "platform/elevation.h"
#include "platform/sim/hardware/sim_hardware_data.h"
#include "platform/windows_error.h"
#include "util/text.h"

namespace qb {
namespace {

using namespace sim_hardware_data;


// A number as PowerShell writes a double: shortest round-trip digits.
std::string powershell_number(double value) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  return std::string(buf, end);
}

json hardware_doc(const SimContext& machine) { return machine.state->read(kSimHardwareArea); }

uint64_t count_member(const json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_number_integer()) return 0;
  return it->is_number_unsigned() ? it->get<uint64_t>() : static_cast<uint64_t>(std::max<int64_t>(0, it->get<int64_t>()));
}

json array_member(const json& doc, const char* name) {
  auto it = doc.find(name);
  return it != doc.end() && it->is_array() ? *it : json::array();
}

// Select-Object keeps exactly the three properties, in its own order, with
// null for one the controller lacks.
ProcessOutput video_controllers(const SimContext& machine) {
  ordered_json list = ordered_json::array();
  for (const auto& c : array_member(hardware_doc(machine), "video_controllers")) {
    ordered_json item;
    for (const char* property : {"Name", "DriverVersion", "AdapterRAM"}) {
      auto it = c.is_object() ? c.find(property) : c.end();
      item[property] = c.is_object() && it != c.end() ? ordered_json::parse(it->dump()) : ordered_json(nullptr);
    }
    list.push_back(std::move(item));
  }
  return sim_stdout(list.dump() + "\r\n");
}

// Measure-Object -Sum over the packages; nothing printed without packages,
// as a sum over no objects is $null.
ProcessOutput processor_counts(const SimContext& machine) {
  const json packages = array_member(hardware_doc(machine), "processors");
  if (packages.empty()) return sim_stdout("");
  uint64_t cores = 0;
  uint64_t logical = 0;
  for (const auto& p : packages) {
    if (!p.is_object()) continue;
    cores += count_member(p, "cores");
    logical += count_member(p, "logical_processors");
  }
  return sim_stdout(decimal(cores) + "\r\n" + decimal(logical) + "\r\n");
}

// The WMI class needs administrator rights; -ErrorAction SilentlyContinue
// turns the refusal into no output at all.
ProcessOutput thermal_zone(const SimContext& machine) {
  if (machine.elevation && !machine.elevation->is_elevated()) return sim_stdout("");
  const json doc = hardware_doc(machine);
  auto it = doc.find("thermal_zone");
  if (it == doc.end() || !it->is_number()) return sim_stdout("");
  return sim_stdout(powershell_number(it->get<double>()) + "\r\n");
}

ProcessOutput gpu_3d_counter(const SimContext& machine) {
  const json doc = hardware_doc(machine);
  auto it = doc.find("gpu_3d_engines");
  if (it == doc.end() || !it->is_array()) return sim_stdout("");
  double sum = 0;
  for (const auto& v : *it) {
    if (v.is_number()) sum += v.get<double>();
  }
  return sim_stdout(powershell_number(sum) + "\r\n");
}

struct SmiField {
  const char* name;
  const char* member;
  const char* unit;  // appended without "nounits"; empty for none
};

constexpr SmiField kSmiFields[] = {
    {"name", "name", ""},
    {"utilization.gpu", "utilization", " %"},
    {"memory.used", "memory_used_mib", " MiB"},
    {"memory.total", "memory_total_mib", " MiB"},
    {"temperature.gpu", "temperature", ""},
    {"driver_version", "driver_version", ""},
};

const SmiField* find_smi_field(std::string_view name) {
  for (const auto& f : kSmiFields) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

std::vector<std::string> split_commas(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    const size_t comma = text.find(',');
    parts.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

std::string smi_value(const json& gpu, const SmiField& field, bool units) {
  auto it = gpu.find(field.member);
  if (it == gpu.end() || it->is_null()) return "[N/A]";
  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  if (units) text += field.unit;
  return text;
}

}  // namespace

void seed_sim_hardware(json& doc) {
  doc["video_controllers"] =
      json::array({{{"Name", kGpuName}, {"DriverVersion", kGpuDriverVersion}, {"AdapterRAM", kGpuAdapterRam}}});
  doc["processors"] = json::array({{{"cores", kCpuCores}, {"logical_processors", kCpuLogicalProcessors}}});
  doc["thermal_zone"] = kThermalZoneTenthsKelvin;
  doc["nvidia_smi"] = {{"installed", true},
                       {"gpus", json::array({{{"name", kGpuName},
                                              {"utilization", kGpuUtilization},
                                              {"memory_used_mib", kGpuMemoryUsedMiB},
                                              {"memory_total_mib", kGpuMemoryMiB},
                                              {"temperature", kGpuTemperature},
                                              {"driver_version", "560.94"}}})}};
  json engines = json::array();
  for (double v : kGpu3dEngineSamples) engines.push_back(v);
  doc["gpu_3d_engines"] = std::move(engines);
}

Result<ProcessOutput> run_sim_nvidia_smi(const SimContext& machine, const ProcessRequest& request) {
  const json doc = hardware_doc(machine);
  const json smi = doc.contains("nvidia_smi") && doc["nvidia_smi"].is_object() ? doc["nvidia_smi"] : json::object();
  // Without the driver there is no nvidia-smi to start.
  auto installed = smi.find("installed");
  if (installed == smi.end() || !installed->is_boolean() || !installed->get<bool>()) return windows_error(win_error::kFileNotFound);

  std::optional<std::string> query;
  std::optional<std::string> format;
  for (const auto& arg : request.args) {
    if (arg.starts_with("--query-gpu=")) {
      query = arg.substr(12);
    } else if (arg.starts_with("--format=")) {
      format = arg.substr(9);
    } else {
      return sim_stdout(kNvidiaSmiUsage, kNvidiaSmiBadArgsExit);
    }
  }
  if (!query || !format) return sim_stdout(kNvidiaSmiUsage, kNvidiaSmiBadArgsExit);
  bool csv = false, header = true, units = true;
  for (const auto& option : split_commas(*format)) {
    if (option == "csv") csv = true;
    else if (option == "noheader") header = false;
    else if (option == "nounits") units = false;
    else return sim_stdout(kNvidiaSmiUsage, kNvidiaSmiBadArgsExit);
  }
  if (!csv) return sim_stdout(kNvidiaSmiUsage, kNvidiaSmiBadArgsExit);

  std::vector<const SmiField*> fields;
  std::vector<std::string> names;
  for (const auto& name : split_commas(*query)) {
    const SmiField* field = find_smi_field(name);
    if (!field) {
      std::string message = kNvidiaSmiBadField;
      message.replace(message.find("{}"), 2, name);
      return sim_stdout(message, kNvidiaSmiBadArgsExit);
    }
    fields.push_back(field);
    names.push_back(units && *field->unit ? name + " [" + std::string(field->unit + 1) + "]" : name);
  }

  auto join = [](const std::vector<std::string>& parts) {
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i) line += (i ? ", " : "") + parts[i];
    return line + "\r\n";
  };
  std::string out = header ? join(names) : "";
  const json gpus = smi.contains("gpus") && smi["gpus"].is_array() ? smi["gpus"] : json::array();
  for (const auto& gpu : gpus) {
    if (!gpu.is_object()) continue;
    std::vector<std::string> values;
    for (const auto* field : fields) values.push_back(smi_value(gpu, *field, units));
    out += join(values);
  }
  return sim_stdout(out);
}

namespace {

// The video controllers and nvidia-smi's GPUs hold what the tools print, as
// the tools would print it, so their values may be of several kinds.
SimShape hardware_shape() {
  using namespace sim_shape;
  return object({
      {"video_controllers", list_of(object({{"Name", nullable(text())},
                                            {"DriverVersion", nullable(text())},
                                            {"AdapterRAM", nullable(number())}}))},
      {"processors", list_of(object({{"cores", whole_number()}, {"logical_processors", whole_number()}}))},
      {"thermal_zone", number()},
      {"nvidia_smi", object({{"installed", boolean()}, {"gpus", list_of(object({}))}})},
      {"gpu_3d_engines", list_of(number())},
  });
}

}  // namespace

Result<void> install_sim_hardware(SimSetup& setup) {
  if (auto r = setup.state->define_area(kSimHardwareArea, seed_sim_hardware, hardware_shape()); !r) return r;
  setup.tools->add_tool("nvidia-smi", run_sim_nvidia_smi);
  auto add = [&](const char* name, const char* marker, ProcessOutput (*answer)(const SimContext&)) {
    setup.tools->add_powershell_handler(PowerShellHandler{
        name,
        [marker](const std::string& script) { return contains(script, marker); },
        [answer](const SimContext& machine, const std::string&) -> Result<ProcessOutput> { return answer(machine); },
    });
  };
  add("video controllers", "Win32_VideoController", video_controllers);
  add("processor counts", "Win32_Processor", processor_counts);
  add("thermal zone", "MSAcpi_ThermalZoneTemperature", thermal_zone);
  add("GPU engine counter", "\\GPU Engine(", gpu_3d_counter);
  return {};
}

}  // namespace qb
