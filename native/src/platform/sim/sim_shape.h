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
#include <string_view>
#include <utility>
#include <vector>

#include "util/json_text.h"

namespace qb {

// Where a value sits in its document: the document itself, or a member or
// element of the value at `parent`. It lives on the stack of the check that
// walks down, names the strings of the document it came from, and is made
// into text only when a fault is found, so a document that fits costs no
// text at all.
struct SimPath {
  const SimPath* parent = nullptr;  // null: the document itself
  std::string_view name;            // a member's name, when not an element
  size_t index = 0;
  bool element = false;

  static SimPath member(const SimPath& parent, std::string_view name) { return {&parent, name, 0, false}; }
  static SimPath element_at(const SimPath& parent, size_t index) { return {&parent, {}, index, true}; }

  // "" for the document, "adapters[0].alias" below it.
  std::string text() const;
};

// Checks `value`, found at `where` in its document; answers the first fault
// as "{where}: expected {kind}, found {kind}" ("the document" when `where`
// is the document), or none when the value fits.
using SimShape = std::function<std::optional<std::string>(const json& value, const SimPath& where)>;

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

// The fault text for `value` found at `where` when `expected` belonged there.
std::string mismatch(const SimPath& where, const char* expected, const json& value);

}  // namespace sim_shape
}  // namespace qb
