#pragma once
// Reading the JSON that PowerShell's ConvertTo-Json prints as a list: one
// object comes out bare, several as an array.
#include <string_view>
#include <vector>

#include "util/json_text.h"

namespace qb {

// The elements of a JSON array, or a single non-array value as one element.
// Empty, white-space-only or unreadable text (also a value followed by more
// text) gives no elements. Never fails.
std::vector<json> parse_json_list(std::string_view text);

}  // namespace qb
