#include "commands/command_context.h"

#include "commands/dispatcher.h"
#include "commands/invalid_args.h"

namespace qb {

namespace {

// The JSON reader's wording for a value of the wrong shape.
std::string describe_value(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case json::value_t::string:
      return "string " + to_json_text(v);
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string mismatch(const json& found, const char* expected) {
  return "invalid type: " + describe_value(found) + ", expected " + expected;
}

}  // namespace

CommandContext::CommandContext(AppHandle app, Invocation& invocation)
    : app_(std::move(app)), invocation_(invocation) {}

json* CommandContext::find(std::string_view key) {
  const std::string k(key);
  if (invocation_.bytes_payload) {
    throw InvalidArgs("invalid args `" + k + "` for command `" + invocation_.command + "`: command " +
                      invocation_.command + " expected a value for key " + k +
                      " but the IPC call used a bytes payload");
  }
  if (!invocation_.payload.is_object()) return nullptr;
  auto it = invocation_.payload.find(k);
  return it == invocation_.payload.end() ? nullptr : &*it;
}

namespace {

[[noreturn]] void fail(const Invocation& inv, std::string_view key, const std::string& reason) {
  throw InvalidArgs("invalid args `" + std::string(key) + "` for command `" + inv.command + "`: " + reason);
}

[[noreturn]] void fail_missing(const Invocation& inv, std::string_view key) {
  fail(inv, key, "command " + inv.command + " missing required key " + std::string(key));
}

}  // namespace

std::string CommandContext::text(std::string_view key) {
  const json* v = find(key);
  if (!v) fail_missing(invocation_, key);
  if (!v->is_string()) fail(invocation_, key, mismatch(*v, "a string"));
  return v->get<std::string>();
}

std::vector<std::string> CommandContext::text_list(std::string_view key) {
  const json* v = find(key);
  if (!v) fail_missing(invocation_, key);
  if (!v->is_array()) fail(invocation_, key, mismatch(*v, "a sequence"));
  std::vector<std::string> items;
  items.reserve(v->size());
  for (const auto& item : *v) {
    if (!item.is_string()) fail(invocation_, key, mismatch(item, "a string"));
    items.push_back(item.get<std::string>());
  }
  return items;
}

bool CommandContext::boolean(std::string_view key) {
  const json* v = find(key);
  if (!v) fail_missing(invocation_, key);
  if (!v->is_boolean()) fail(invocation_, key, mismatch(*v, "a boolean"));
  return v->get<bool>();
}

std::optional<std::string> CommandContext::optional_text(std::string_view key) {
  const json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) fail(invocation_, key, mismatch(*v, "a string"));
  return v->get<std::string>();
}

std::optional<uint64_t> CommandContext::optional_count(std::string_view key) {
  const json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  // A JSON reader keeps a number it read as signed when it was built that
  // way; only the value counts.
  const bool whole = v->is_number_unsigned() || (v->is_number_integer() && v->get<int64_t>() >= 0);
  if (!whole) fail(invocation_, key, mismatch(*v, "u64"));
  return v->get<uint64_t>();
}

bool CommandContext::optional_flag(std::string_view key) {
  const json* v = find(key);
  if (!v || v->is_null()) return false;
  if (!v->is_boolean()) fail(invocation_, key, mismatch(*v, "a boolean"));
  return v->get<bool>();
}

std::optional<json> CommandContext::optional_json(std::string_view key) {
  json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  return std::move(*v);
}

}  // namespace qb
