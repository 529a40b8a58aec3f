#include "util/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qb {

ordered_json float_to_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

std::string to_json_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string to_json_text(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace qb
