#include "system/power_plan_parsing.h"

#include <cctype>

#include "system/power_plan_texts.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

constexpr std::string_view kPrefix = power_texts::kSchemeLinePrefix;

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Length of the UTF-8 sequence at `i` and its code point. Output reaching
// here was decoded lossily, so a stray byte only stands for itself.
size_t code_point_at(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  if (i + len > s.size()) len = 1;
  cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return len;
}

// The first run of non-white-space characters.
std::string_view first_word(std::string_view text) {
  const std::string_view rest = trim_white_space(text);
  size_t i = 0;
  while (i < rest.size()) {
    char32_t cp = 0;
    const size_t len = code_point_at(rest, i, cp);
    if (is_white_space(cp)) break;
    i += len;
  }
  return rest.substr(0, i);
}

std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return trimmed;
  return text.substr(0, static_cast<size_t>(trimmed.data() - text.data()) + trimmed.size());
}

}  // namespace

std::vector<PowerPlanInfo> parse_power_plan_listing(std::string_view output) {
  std::vector<PowerPlanInfo> plans;
  for (std::string_view raw : split_lines(output)) {
    const std::string_view line = trim_white_space(raw);
    if (!line.starts_with(kPrefix)) continue;
    const std::string_view rest = line.substr(kPrefix.size());
    const size_t open = rest.find("  (");
    if (open == std::string_view::npos) continue;

    PowerPlanInfo plan;
    plan.guid = std::string(trim_white_space(rest.substr(0, open)));
    plan.is_active = line.ends_with('*');
    std::string_view name = rest.substr(open + 3);
    if (plan.is_active) name = trim_end(name.substr(0, name.size() - 1));
    // Only the listing's own closing bracket goes: a name such as
    // "Plan (copy)" ends in a bracket of its own.
    name = trim_end(name);
    if (name.ends_with(')')) name.remove_suffix(1);
    plan.name = std::string(trim_white_space(name));
    plans.push_back(std::move(plan));
  }
  return plans;
}

std::optional<std::string> parse_duplicated_scheme_guid(std::string_view output) {
  for (std::string_view line : split_lines(output)) {
    if (!line.starts_with(kPrefix)) continue;
    const std::string_view word = first_word(line.substr(kPrefix.size()));
    if (!word.empty()) return std::string(word);
  }
  return std::nullopt;
}

namespace {

// The number a line ends with when it is written as powercfg writes an
// index: ": 0x" and one to eight hex digits.
std::optional<uint32_t> trailing_hex_index(std::string_view line) {
  const std::string_view trimmed = trim_white_space(line);
  const size_t colon = trimmed.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view value = trim_white_space(trimmed.substr(colon + 1));
  if (value.size() < 3 || value.size() > 10 || !(value.starts_with("0x") || value.starts_with("0X"))) {
    return std::nullopt;
  }
  uint32_t number = 0;
  for (char c : value.substr(2)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    number = number * 16 + static_cast<uint32_t>(digit);
  }
  return number;
}

}  // namespace

std::optional<SettingIndices> parse_setting_indices(std::string_view output) {
  std::vector<uint32_t> numbers;
  for (std::string_view line : split_lines(output)) {
    if (auto n = trailing_hex_index(line)) numbers.push_back(*n);
  }
  if (numbers.size() < 2) return std::nullopt;
  return SettingIndices{numbers[numbers.size() - 2], numbers.back()};
}

bool is_scheme_guid(std::string_view text) {
  constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
  size_t i = 0;
  for (size_t g = 0; g < std::size(kGroups); ++g) {
    if (g > 0) {
      if (i >= text.size() || text[i] != '-') return false;
      ++i;
    }
    for (size_t k = 0; k < kGroups[g]; ++k, ++i) {
      if (i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
  }
  return i == text.size();
}

}  // namespace qb
