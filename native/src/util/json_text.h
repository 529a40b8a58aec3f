#pragma once
// Writing JSON values as text. Invalid UTF-8 inside strings is replaced
// rather than thrown on: replies must always be sendable.
#include <nlohmann/json.hpp>
#include <string>

namespace qb {

using json = nlohmann::json;                 // keys in ascending order
using ordered_json = nlohmann::ordered_json; // keys in declared order

std::string to_json_text(const json& value);
std::string to_json_text(const ordered_json& value);

// A 32-bit float as the JSON number of its shortest decimal form, so 0.85f
// is written 0.85 and not as its widened double, and a whole number keeps a
// fraction ("35.0"); null when it is not finite.
ordered_json float_to_json(float value);

}  // namespace qb
