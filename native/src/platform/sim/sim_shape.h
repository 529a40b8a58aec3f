#pragma once
// What the members of a simulated machine's area document must hold, checked
// once when the area's file is read at start. The readers of a document treat
// a missing member as its default, but a member of the wrong kind (a number
// where a name belongs) would otherwise fail a reading deep inside a command
// or be replaced by an empty value and written back, losing what the file
// held. Members a shape does not list are not looked at.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/json_text.h"

namespace qb {

// Checks `value`, found at `where` in its document ("" for the document,
// "adapters[0].alias" below it); answers the first fault as
// "{where}: expected {kind}, found {kind}", or none when the value fits.
using SimShape = std::function<std::optional<std::string>(const json& value, const std::string& where)>;

namespace sim_shape {

SimShape any();
SimShape text();
SimShape boolean();
SimShape number();
SimShape whole_number();
// A whole number from 0 to 4294967295.
SimShape u32();
// `shape`, or null.
SimShape nullable(SimShape shape);
SimShape list_of(SimShape item);
// An object whose every member fits `value`, whatever its name.
SimShape map_of(SimShape value);
// An object whose listed members, where present, fit their shapes.
SimShape object(std::vector<std::pair<std::string, SimShape>> members);

// Where a member or element sits below `where`.
std::string member_path(const std::string& where, const std::string& name);
std::string element_path(const std::string& where, size_t index);
// The fault text for `value` found at `where` when `expected` belonged there.
std::string mismatch(const std::string& where, const char* expected, const json& value);

}  // namespace sim_shape
}  // namespace qb
