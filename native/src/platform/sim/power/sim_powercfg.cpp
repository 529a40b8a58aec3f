// The simulated powercfg.exe. Every change is one update of the "power"
// area, so a failed command leaves the schemes as they were.
#include <cctype>
#include <optional>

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
  const std::string key = ascii_lower(arg);
  if (key == kCurrentAlias) return active_guid(doc);
  for (const auto& s : kDefaultSchemes) {
    if (key == s.alias) return std::string(s.guid);
  }
  if (is_guid(key)) return key;
  return std::nullopt;
}

// A subgroup or setting operand: a GUID or an alias word.
bool is_setting_operand(const std::string& arg) {
  if (is_guid(arg)) return true;
  if (arg.empty()) return false;
  for (unsigned char c : arg) {
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

std::string scheme_line(const json& scheme) {
  return std::string(kSchemeLinePrefix) + scheme.value("guid", "") + "  (" + scheme.value("name", "") + ")";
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
  if (!guid || !is_setting_operand(args[2]) || !is_setting_operand(args[3])) return failure(kInvalidParameters);
  const std::string& index = args[4];
  if (index.empty() || index.size() > 9 || index.find_first_not_of("0123456789") != std::string::npos) {
    return failure(kInvalidParameters);
  }
  json* scheme = find_scheme(doc, *guid);
  if (!scheme) return failure(kDoesNotExist);
  json& settings = (*scheme)["settings"];
  if (!settings.is_object()) settings = json::object();
  settings[ascii_lower(args[2])][ascii_lower(args[3])][power_source] = std::stoi(index);
  return sim_stdout("");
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
