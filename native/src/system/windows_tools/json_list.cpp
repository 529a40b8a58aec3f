#include "system/windows_tools/json_list.h"

#include "util/unicode_text.h"

namespace qb {

std::vector<json> parse_json_list(std::string_view text) {
  const std::string_view body = trim_white_space(text);
  if (body.empty()) return {};
  // The parser would skip a byte-order mark; it is not JSON, so the text is
  // not either.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") return {};
  json value = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return {};
  if (value.is_array()) return value.get<std::vector<json>>();
  return {std::move(value)};
}

}  // namespace qb
