#include "platform/sim/sim_registry.h"

#include <algorithm>

#include "platform/registry_names.h"
#include "platform/sim/sim_machine.h"
#include "platform/windows_error.h"
#include "util/text.h"

namespace qb {
namespace {

std::string to_hex(const std::vector<uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint8_t> from_hex(const std::string& hex) {
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

// Finds the member of node["keys"] named `name` (any case).
const json* find_sub_key(const json& node, const std::string& name) {
  auto keys = node.find("keys");
  if (keys == node.end() || !keys->is_object()) return nullptr;
  auto exact = keys->find(name);
  if (exact != keys->end()) return &*exact;
  for (auto it = keys->begin(); it != keys->end(); ++it) {
    if (registry_names_equal(it.key(), name)) return &it.value();
  }
  return nullptr;
}

json* find_sub_key(json& node, const std::string& name) {
  return const_cast<json*>(find_sub_key(static_cast<const json&>(node), name));
}

const json* find_node(const json& doc, RegistryHive hive, const std::vector<std::string>& path) {
  static const json kEmptyRoot = json::object();
  auto root = doc.find(registry_hive_name(hive));
  if (root == doc.end()) return path.empty() ? &kEmptyRoot : nullptr;  // an empty hive still has its root
  const json* node = &*root;
  for (const auto& part : path) {
    node = find_sub_key(*node, part);
    if (!node) return nullptr;
  }
  return node;
}

json* find_node(json& doc, RegistryHive hive, const std::vector<std::string>& path) {
  json& root = doc[registry_hive_name(hive)];
  if (!root.is_object()) root = json::object();
  json* node = &root;
  for (const auto& part : path) {
    node = find_sub_key(*node, part);
    if (!node) return nullptr;
  }
  return node;
}

json* find_value_entry(json& node, const std::string& name) {
  auto values = node.find("values");
  if (values == node.end() || !values->is_array()) return nullptr;
  for (auto& v : *values) {
    if (v.is_object() && registry_names_equal(v.value("name", std::string()), name)) return &v;
  }
  return nullptr;
}

RegistryValue value_of(const json& entry) {
  RegistryValue v;
  v.type = entry.value("type", 0u);
  v.data = from_hex(entry.value("hex", std::string()));
  return v;
}

bool may_read(RegistryAccess a) { return a != RegistryAccess::SetValue; }
bool may_write(RegistryAccess a) { return a != RegistryAccess::Read; }

class SimRegistryKey : public RegistryKey {
 public:
  SimRegistryKey(std::shared_ptr<SimState> state, RegistryHive hive, std::vector<std::string> path,
                 RegistryAccess access)
      : state_(std::move(state)), hive_(hive), path_(std::move(path)), access_(access) {}

  Result<RegistryValue> query_value(const std::string& name) override {
    if (!may_read(access_)) return windows_error(win_error::kAccessDenied);
    if (!registry_value_name_fits(name)) return windows_error(win_error::kInvalidParameter);
    std::optional<RegistryValue> found;
    const bool exists = view_values([&](const json& v) {
      if (found || !registry_names_equal(v.value("name", std::string()), name)) return;
      found = value_of(v);
    });
    if (!exists) return windows_error(win_error::kKeyDeleted);
    if (!found) return windows_error(win_error::kFileNotFound);
    return *found;
  }

  Result<void> set_value(const std::string& name, const RegistryValue& value) override {
    if (!may_write(access_)) return windows_error(win_error::kAccessDenied);
    if (!registry_value_name_fits(name)) return windows_error(win_error::kInvalidParameter);
    bool key_gone = false;
    auto r = state_->update(kSimRegistryArea, [&](json& doc) {
      json* node = find_node(doc, hive_, path_);
      if (!node) {
        key_gone = true;
        return;
      }
      json entry = {{"name", name}, {"type", value.type}, {"hex", to_hex(value.data)}};
      if (json* existing = find_value_entry(*node, name)) {
        // The stored name keeps the case it was created with, as on Windows.
        entry["name"] = (*existing)["name"];
        *existing = std::move(entry);
      } else {
        json& values = (*node)["values"];
        if (!values.is_array()) values = json::array();
        values.push_back(std::move(entry));
      }
    });
    if (!r) return r;
    if (key_gone) return windows_error(win_error::kKeyDeleted);
    return {};
  }

  Result<void> delete_value(const std::string& name) override {
    if (!may_write(access_)) return windows_error(win_error::kAccessDenied);
    if (!registry_value_name_fits(name)) return windows_error(win_error::kInvalidParameter);
    bool key_gone = false, found = false;
    auto r = state_->update(kSimRegistryArea, [&](json& doc) {
      json* node = find_node(doc, hive_, path_);
      if (!node) {
        key_gone = true;
        return;
      }
      auto values = node->find("values");
      if (values == node->end() || !values->is_array()) return;
      for (size_t i = 0; i < values->size(); ++i) {
        if (registry_names_equal((*values)[i].value("name", std::string()), name)) {
          values->erase(i);
          found = true;
          return;
        }
      }
    });
    if (!r) return r;
    if (key_gone) return windows_error(win_error::kKeyDeleted);
    if (!found) return windows_error(win_error::kFileNotFound);
    return {};
  }

  Result<std::vector<std::string>> sub_key_names() override {
    if (!may_read(access_)) return windows_error(win_error::kAccessDenied);
    std::vector<std::string> names;
    const bool exists = view_key([&](const json& node) {
      auto keys = node.find("keys");
      if (keys == node.end() || !keys->is_object()) return;
      for (auto it = keys->begin(); it != keys->end(); ++it) names.push_back(it.key());
    });
    if (!exists) return windows_error(win_error::kKeyDeleted);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return registry_name_less(a, b); });
    return names;
  }

  Result<std::vector<NamedRegistryValue>> values() override {
    if (!may_read(access_)) return windows_error(win_error::kAccessDenied);
    std::vector<NamedRegistryValue> out;
    const bool exists = view_values([&](const json& v) { out.push_back({v.value("name", std::string()), value_of(v)}); });
    if (!exists) return windows_error(win_error::kKeyDeleted);
    return out;
  }

 private:
  // Runs `fn` on this key's node under the state's lock; false when the key
  // has been deleted since it was opened.
  template <class F>
  bool view_key(F&& fn) {
    bool exists = false;
    state_->view(kSimRegistryArea, [&](const json& doc) {
      if (const json* node = find_node(doc, hive_, path_)) {
        exists = true;
        fn(*node);
      }
    });
    return exists;
  }

  // Runs `fn` on each of this key's value entries, in stored order.
  template <class F>
  bool view_values(F&& fn) {
    return view_key([&](const json& node) {
      auto values = node.find("values");
      if (values == node.end() || !values->is_array()) return;
      for (const auto& v : *values) {
        if (v.is_object()) fn(v);
      }
    });
  }

  std::shared_ptr<SimState> state_;
  RegistryHive hive_;
  std::vector<std::string> path_;
  RegistryAccess access_;
};

std::optional<std::string> registry_node_fault(const json& node, const SimPath& where) {
  using namespace sim_shape;
  static const SimShape kValues = list_of(object({{"name", text()}, {"type", u32()}, {"hex", text()}}));
  // Recursion: one call per key level, which the file's depth limit bounds.
  static const SimShape kNode = object({{"keys", map_of(registry_node_fault)}, {"values", kValues}});
  return kNode(node, where);
}

}  // namespace

SimShape sim_registry_shape() {
  return sim_shape::object({{registry_hive_name(RegistryHive::LocalMachine), registry_node_fault},
                            {registry_hive_name(RegistryHive::CurrentUser), registry_node_fault}});
}

Result<std::unique_ptr<RegistryKey>> SimRegistry::open_key(RegistryHive hive, const std::string& path,
                                                           RegistryAccess access) {
  auto parts = split_nonempty(path, "\\");
  bool exists = false;
  state_->view(kSimRegistryArea, [&](const json& doc) { exists = find_node(doc, hive, parts) != nullptr; });
  if (!exists) return windows_error(win_error::kFileNotFound);
  if (hive == RegistryHive::LocalMachine && access != RegistryAccess::Read && !elevation_->is_elevated()) {
    return windows_error(win_error::kAccessDenied);
  }
  return std::unique_ptr<RegistryKey>(new SimRegistryKey(state_, hive, std::move(parts), access));
}

Result<std::unique_ptr<RegistryKey>> SimRegistry::create_key(RegistryHive hive, const std::string& path,
                                                             RegistryAccess access) {
  auto parts = split_nonempty(path, "\\");
  if (hive == RegistryHive::LocalMachine && !elevation_->is_elevated()) {
    // A standard user may open an existing machine key for reading, but
    // neither create keys there nor open them for writing.
    if (access != RegistryAccess::Read) return windows_error(win_error::kAccessDenied);
    bool exists = false;
    state_->view(kSimRegistryArea, [&](const json& doc) { exists = find_node(doc, hive, parts) != nullptr; });
    if (!exists) return windows_error(win_error::kAccessDenied);
    return std::unique_ptr<RegistryKey>(new SimRegistryKey(state_, hive, std::move(parts), access));
  }
  auto r = state_->update(kSimRegistryArea, [&](json& doc) {
    json* node = find_node(doc, hive, {});
    for (const auto& part : parts) {
      json* next = find_sub_key(*node, part);
      if (!next) {
        json& keys = (*node)["keys"];
        if (!keys.is_object()) keys = json::object();
        next = &keys[part];
        *next = json::object();
      }
      node = next;
    }
  });
  if (!r) return r.error();
  return std::unique_ptr<RegistryKey>(new SimRegistryKey(state_, hive, std::move(parts), access));
}

}  // namespace qb
