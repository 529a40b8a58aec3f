#include "platform/sim/sim_shape.h"

#include <cstdint>

namespace qb {

std::string SimPath::text() const {
  if (!parent) return {};
  std::string above = parent->text();
  if (element) return above + "[" + std::to_string(index) + "]";
  return above.empty() ? std::string(name) : above + "." + std::string(name);
}

namespace sim_shape {
namespace {

const char* kind_of(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "a whole number";
    case json::value_t::number_float: return "a fraction";
    case json::value_t::string: return "text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "another kind of value";
  }
}

SimShape simple(const char* expected, bool (*fits)(const json&)) {
  return [expected, fits](const json& v, const SimPath& where) -> std::optional<std::string> {
    if (fits(v)) return std::nullopt;
    return mismatch(where, expected, v);
  };
}

}  // namespace

std::string mismatch(const SimPath& where, const char* expected, const json& value) {
  const std::string at = where.text();
  return (at.empty() ? std::string("the document") : at) + ": expected " + expected + ", found " + kind_of(value);
}

SimShape any() {
  return [](const json&, const SimPath&) -> std::optional<std::string> { return std::nullopt; };
}

SimShape text() {
  return simple("text", [](const json& v) { return v.is_string(); });
}

SimShape boolean() {
  return simple("true or false", [](const json& v) { return v.is_boolean(); });
}

SimShape number() {
  return simple("a number", [](const json& v) { return v.is_number(); });
}

SimShape whole_number() {
  return simple("a whole number", [](const json& v) { return v.is_number_integer(); });
}

SimShape u32() {
  return simple("a whole number from 0 to 4294967295", [](const json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= UINT32_MAX;
    return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= int64_t{UINT32_MAX};
  });
}

SimShape nullable(SimShape shape) {
  return [shape = std::move(shape)](const json& v, const SimPath& where) -> std::optional<std::string> {
    if (v.is_null()) return std::nullopt;
    return shape(v, where);
  };
}

SimShape list_of(SimShape item) {
  return [item = std::move(item)](const json& v, const SimPath& where) -> std::optional<std::string> {
    if (!v.is_array()) return mismatch(where, "a list", v);
    for (size_t i = 0; i < v.size(); ++i) {
      if (auto fault = item(v[i], SimPath::element_at(where, i))) return fault;
    }
    return std::nullopt;
  };
}

SimShape map_of(SimShape value) {
  return [value = std::move(value)](const json& v, const SimPath& where) -> std::optional<std::string> {
    if (!v.is_object()) return mismatch(where, "an object", v);
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (auto fault = value(it.value(), SimPath::member(where, it.key()))) return fault;
    }
    return std::nullopt;
  };
}

SimShape object(std::vector<std::pair<std::string, SimShape>> members) {
  return [members = std::move(members)](const json& v, const SimPath& where) -> std::optional<std::string> {
    if (!v.is_object()) return mismatch(where, "an object", v);
    for (const auto& [name, shape] : members) {
      auto it = v.find(name);
      if (it == v.end()) continue;
      if (auto fault = shape(*it, SimPath::member(where, name))) return fault;
    }
    return std::nullopt;
  };
}

}  // namespace sim_shape
}  // namespace qb
