#include "windows_tools/json_list.h"

#include "util/json_reader.h"
#include "util/unicode_text.h"

namespace qb {

std::vector<json> parse_json_list(std::string_view text) {
  const std::string_view body = trim_white_space(text);
  if (body.empty()) return {};
  // The parser would skip a byte-order mark; it is not JSON, so the text is
  // not either.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") return {};
  auto value = parse_json(body);
  if (!value) return {};
  if (!value->is_array()) return {std::move(*value)};
  std::vector<json> items;
  items.reserve(value->size());
  for (auto& item : *value) items.push_back(std::move(item));
  return items;
}

}  // namespace qb
