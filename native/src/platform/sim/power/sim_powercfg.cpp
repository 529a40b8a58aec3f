// The simulated powercfg.exe. Every change is one update of the "power"
// area, so a failed command leaves the schemes as they were.
#include <cctype>
#include <cstdio>
#include <optional>
#include <span>

#include "platform/sim/power/sim_power.h"
#include "platform/sim/power/sim_power_data.h"
#include "platform/uuid_generator.h"
#include "util/text.h"

namespace qb {
namespace {

using namespace sim_power_data;
using Args = std::vector<std::string>;

ProcessOutput failure(const char* text) { return sim_stdout(text, 1); }

bool is_guid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

json* find_scheme(json& doc, const std::string& guid) {
  if (!doc.contains("schemes") || !doc["schemes"].is_array()) return nullptr;
  for (auto& s : doc["schemes"]) {
    if (s.is_object() && s.value("guid", "") == guid) return &s;
  }
  return nullptr;
}

std::string active_guid(const json& doc) {
  auto it = doc.find("active");
  return it != doc.end() && it->is_string() ? it->get<std::string>() : "";
}

// The scheme GUID an argument names (a GUID or a SCHEME_* alias), or none
// when the text is neither.
std::optional<std::string> scheme_operand(const json& doc, const std::string& arg) {
  if (iequals_ascii(arg, kCurrentAlias)) return active_guid(doc);
  for (const auto& s : kDefaultSchemes) {
    if (iequals_ascii(arg, s.alias)) return std::string(s.guid);
  }
  const std::string key = ascii_lower(arg);
  if (is_guid(key)) return key;
  return std::nullopt;
}

// The subgroup or setting an operand names by its alias or GUID. Any other
// operand is refused as Windows refuses it: a word that is no alias cannot
// be read at all, a GUID that names nothing here does not exist. `refusal`
// is set when nothing is found.
template <class Entry>
const Entry* find_entry(std::span<const Entry> entries, const std::string& arg, const char*& refusal) {
  for (const auto& e : entries) {
    if (iequals_ascii(arg, e.alias) || iequals_ascii(arg, e.guid)) return &e;
  }
  refusal = is_guid(arg) ? kDoesNotExist : kInvalidParameters;
  return nullptr;
}

struct NamedSetting {
  const Subgroup* subgroup = nullptr;
  const RangeSetting* setting = nullptr;
  const char* refusal = nullptr;
};

NamedSetting find_setting(const std::string& subgroup_arg, const std::string& setting_arg) {
  NamedSetting found;
  found.subgroup = find_entry<Subgroup>(kSubgroups, subgroup_arg, found.refusal);
  if (found.subgroup) found.setting = find_entry<RangeSetting>(found.subgroup->settings, setting_arg, found.refusal);
  return found;
}

std::string scheme_line(const json& scheme) {
  return std::string(kSchemeLinePrefix) + scheme.value("guid", "") + "  (" + scheme.value("name", "") + ")";
}

std::string hex_index(uint64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
  return text;
}

// The index a scheme holds for one power source: what was written, else
// Windows' default.
uint64_t stored_index(const json& scheme, const Subgroup& sub, const RangeSetting& setting, const char* source) {
  const json* at = &scheme;
  for (const char* key : {"settings", sub.guid, setting.guid, source}) {
    if (!at->is_object()) return setting.default_index;
    auto it = at->find(key);
    if (it == at->end()) return setting.default_index;
    at = &*it;
  }
  if (!at->is_number_integer() || at->get<int64_t>() < 0) return setting.default_index;
  return at->get<uint64_t>();
}

// Runs `change` on a copy of the area; the copy is kept only when it
// answers success.
Result<ProcessOutput> change_power(const SimContext& machine, const std::function<ProcessOutput(json&)>& change) {
  ProcessOutput out;
  auto updated = machine.state->update(kSimPowerArea, [&](json& doc) {
    json copy = doc;
    out = change(copy);
    if (out.exit_code == 0) doc = std::move(copy);
  });
  if (!updated) return sim_stdout("An unexpected error has occurred: " + updated.error_text() + "\r\n", 1);
  return out;
}

ProcessOutput list(const json& doc) {
  std::string text = kListHeader;
  const std::string active = active_guid(doc);
  if (doc.contains("schemes") && doc["schemes"].is_array()) {
    for (const auto& s : doc["schemes"]) {
      text += scheme_line(s);
      if (s.value("guid", "") == active) text += " *";
      text += "\r\n";
    }
  }
  return sim_stdout(text);
}

ProcessOutput get_active(json& doc) {
  const json* scheme = find_scheme(doc, active_guid(doc));
  if (!scheme) return failure(kDoesNotExist);
  return sim_stdout(scheme_line(*scheme) + "\r\n");
}

ProcessOutput set_active(json& doc, const Args& args) {
  if (args.size() != 2) return failure(kInvalidParameters);
  auto guid = scheme_operand(doc, args[1]);
  if (!guid) return failure(kInvalidParameters);
  if (!find_scheme(doc, *guid)) return failure(kDoesNotExist);
  doc["active"] = *guid;
  return sim_stdout("");
}

ProcessOutput duplicate(json& doc, const Args& args, UuidGenerator& uuids) {
  if (args.size() < 2 || args.size() > 3) return failure(kInvalidParameters);
  auto source = scheme_operand(doc, args[1]);
  if (!source) return failure(kInvalidParameters);
  const json* original = find_scheme(doc, *source);
  if (!original) return failure(kDoesNotExist);
  std::string guid;
  if (args.size() == 3) {
    if (!is_guid(args[2])) return failure(kInvalidParameters);
    guid = ascii_lower(args[2]);
    if (find_scheme(doc, guid)) return failure(kInvalidParameters);
  } else {
    guid = uuids.new_uuid_v4();
  }
  json copy = *original;
  copy["guid"] = guid;
  doc["schemes"].push_back(copy);
  return sim_stdout(scheme_line(copy) + "\r\n");
}

ProcessOutput change_name(json& doc, const Args& args) {
  if (args.size() < 3 || args.size() > 4) return failure(kInvalidParameters);
  auto guid = scheme_operand(doc, args[1]);
  if (!guid) return failure(kInvalidParameters);
  json* scheme = find_scheme(doc, *guid);
  if (!scheme) return failure(kDoesNotExist);
  (*scheme)["name"] = args[2];
  if (args.size() == 4) (*scheme)["description"] = args[3];
  return sim_stdout("");
}

ProcessOutput restore_defaults(json& doc, const Args& args) {
  if (args.size() != 1) return failure(kInvalidParameters);
  doc = json::object();
  seed_sim_power(doc);
  return sim_stdout("");
}

ProcessOutput set_value_index(json& doc, const Args& args, const char* power_source) {
  if (args.size() != 5) return failure(kInvalidParameters);
  auto guid = scheme_operand(doc, args[1]);
  if (!guid) return failure(kInvalidParameters);
  const NamedSetting named = find_setting(args[2], args[3]);
  if (!named.setting) return failure(named.refusal);
  const std::string& index = args[4];
  if (index.empty() || index.size() > 9 || index.find_first_not_of("0123456789") != std::string::npos) {
    return failure(kInvalidParameters);
  }
  json* scheme = find_scheme(doc, *guid);
  if (!scheme) return failure(kDoesNotExist);
  json& settings = (*scheme)["settings"];
  if (!settings.is_object()) settings = json::object();
  settings[named.subgroup->guid][named.setting->guid][power_source] = std::stoi(index);
  return sim_stdout("");
}

// "/query [scheme [subgroup [setting]]]": the settings of a scheme (the
// active one when none is named) as powercfg prints them, each with its
// range and both current indices.
ProcessOutput query(json& doc, const Args& args) {
  if (args.size() > 4) return failure(kInvalidParameters);
  std::string guid = active_guid(doc);
  if (args.size() >= 2) {
    auto named = scheme_operand(doc, args[1]);
    if (!named) return failure(kInvalidParameters);
    guid = *named;
  }
  std::span<const Subgroup> subgroups = kSubgroups;
  const RangeSetting* only_setting = nullptr;
  if (args.size() == 3) {
    const char* refusal = nullptr;
    const Subgroup* sub = find_entry<Subgroup>(kSubgroups, args[2], refusal);
    if (!sub) return failure(refusal);
    subgroups = std::span<const Subgroup>(sub, 1);
  } else if (args.size() == 4) {
    const NamedSetting named = find_setting(args[2], args[3]);
    if (!named.setting) return failure(named.refusal);
    subgroups = std::span<const Subgroup>(named.subgroup, 1);
    only_setting = named.setting;
  }
  const json* scheme = find_scheme(doc, guid);
  if (!scheme) return failure(kDoesNotExist);

  std::string text = scheme_line(*scheme) + "\r\n";
  for (const auto& s : kDefaultSchemes) {
    if (guid == s.guid) text += std::string("  GUID Alias: ") + s.alias + "\r\n";
  }
  for (const Subgroup& sub : subgroups) {
    text += std::string("  Subgroup GUID: ") + sub.guid + "  (" + sub.name + ")\r\n";
    text += std::string("    GUID Alias: ") + sub.alias + "\r\n";
    for (const RangeSetting& setting : sub.settings) {
      if (only_setting && only_setting != &setting) continue;
      text += std::string("    Power Setting GUID: ") + setting.guid + "  (" + setting.name + ")\r\n";
      text += std::string("      GUID Alias: ") + setting.alias + "\r\n";
      text += "      Minimum Possible Setting: " + hex_index(setting.minimum) + "\r\n";
      text += "      Maximum Possible Setting: " + hex_index(setting.maximum) + "\r\n";
      text += "      Possible Settings increment: " + hex_index(setting.increment) + "\r\n";
      text += std::string("      Possible Settings units: ") + setting.units + "\r\n";
      text += "    Current AC Power Setting Index: " + hex_index(stored_index(*scheme, sub, setting, "ac")) + "\r\n";
      text += "    Current DC Power Setting Index: " + hex_index(stored_index(*scheme, sub, setting, "dc")) + "\r\n";
      text += "\r\n";
    }
  }
  return sim_stdout(text);
}

}  // namespace

Result<ProcessOutput> run_sim_powercfg(const SimContext& machine, const ProcessRequest& request) {
  const Args& args = request.args;
  if (args.empty() || args[0].size() < 2 || (args[0][0] != '/' && args[0][0] != '-')) {
    return failure(kInvalidParameters);
  }
  const std::string command = ascii_lower(args[0].substr(1));
  // The listing takes no operands of its own; what follows is ignored.
  if (command == "l" || command == "list") return list(machine.state->read(kSimPowerArea));
  if (command == "query" || command == "q") {
    json doc = machine.state->read(kSimPowerArea);
    return query(doc, args);
  }
  if (command == "getactivescheme") {
    json doc = machine.state->read(kSimPowerArea);
    return get_active(doc);
  }
  if (command == "setactive" || command == "s") {
    return change_power(machine, [&](json& doc) { return set_active(doc, args); });
  }
  if (command == "duplicatescheme") {
    return change_power(machine, [&](json& doc) { return duplicate(doc, args, *machine.uuids); });
  }
  if (command == "changename") {
    return change_power(machine, [&](json& doc) { return change_name(doc, args); });
  }
  if (command == "restoredefaultschemes") {
    return change_power(machine, [&](json& doc) { return restore_defaults(doc, args); });
  }
  if (command == "setacvalueindex") {
    return change_power(machine, [&](json& doc) { return set_value_index(doc, args, "ac"); });
  }
  if (command == "setdcvalueindex") {
    return change_power(machine, [&](json& doc) { return set_value_index(doc, args, "dc"); });
  }
  return failure(kInvalidParameters);
}

}  // namespace qb
