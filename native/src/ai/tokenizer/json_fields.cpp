#include "ai/tokenizer/json_fields.h"

#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb::json_fields {

namespace {

[[noreturn]] void fail(std::string_view where, std::string_view key, std::string_view problem) {
  throw TokenizerError(std::string(where) + ": field \"" + std::string(key) + "\" " + std::string(problem));
}

}  // namespace

const json* find(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const json& require(const json& object, std::string_view key, std::string_view where) {
  if (!object.is_object()) throw TokenizerError(std::string(where) + " must be a JSON object");
  const json* value = find(object, key);
  if (!value) fail(where, key, "is missing");
  return *value;
}

const std::string& as_string(const json& value, std::string_view where, std::size_t max_bytes) {
  if (!value.is_string()) throw TokenizerError(std::string(where) + " must be a string");
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > max_bytes) {
    throw TokenizerError(std::string(where) + " is longer than " + std::to_string(max_bytes) + " bytes");
  }
  return text;
}

std::string string_field(const json& object, std::string_view key, std::string_view where, std::size_t max_bytes) {
  const json& value = require(object, key, where);
  if (!value.is_string()) fail(where, key, "must be a string");
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > max_bytes) fail(where, key, "is longer than " + std::to_string(max_bytes) + " bytes");
  return text;
}

std::optional<std::string> optional_string_field(const json& object, std::string_view key, std::string_view where,
                                                 std::size_t max_bytes) {
  if (!find(object, key)) return std::nullopt;
  return string_field(object, key, where, max_bytes);
}

bool bool_field(const json& object, std::string_view key, bool fallback, std::string_view where) {
  const json* value = find(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) fail(where, key, "must be true or false");
  return value->get<bool>();
}

std::uint64_t count_field(const json& object, std::string_view key, std::uint64_t fallback, std::uint64_t max,
                          std::string_view where) {
  const json* value = find(object, key);
  if (!value) return fallback;
  if (!value->is_number_unsigned() && !(value->is_number_integer() && value->get<std::int64_t>() >= 0)) {
    fail(where, key, "must be a non-negative whole number");
  }
  const auto n = value->get<std::uint64_t>();
  if (n > max) fail(where, key, "is larger than " + std::to_string(max));
  return n;
}

char32_t char_field(const json& object, std::string_view key, std::string_view where) {
  const std::string text = string_field(object, key, where, 8);
  if (text.empty() || utf8_char_count(text) != 1) fail(where, key, "must be exactly one character");
  std::size_t pos = 0;
  return next_utf8_char(text, pos);
}

std::uint32_t as_token_id(const json& value, std::string_view where) {
  if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)) {
    throw TokenizerError(std::string(where) + " must be a non-negative whole number");
  }
  const auto id = value.get<std::uint64_t>();
  if (id > 0x7FFFFFFFu) throw TokenizerError(std::string(where) + " is out of range");
  return static_cast<std::uint32_t>(id);
}

std::string component_type(const json& component, std::string_view kind) {
  if (!component.is_object()) throw TokenizerError(std::string(kind) + " must be a JSON object");
  const json* type = find(component, "type");
  if (!type || !type->is_string()) throw TokenizerError(std::string(kind) + " has no \"type\"");
  return type->get<std::string>();
}

}  // namespace qb::json_fields
