// The character-database parts of the Unicode text module on Windows. The
// system's icu.dll answers them as ICU answers them on Linux; where Windows
// has none (before Windows 10 version 1903, and Wine), the system's own
// tables stand in. For lower-casing, the invariant case table gives the
// simple mappings; on top of them come the
// two rules of the full mapping that the table lacks: U+0130 becomes "i"
// with a combining dot above, and a capital sigma that ends a word becomes
// the final sigma. Whether a letter is cased, and whether a mark is
// skipped when looking for the word's end, are read from the system's
// tables too, so rare letters may be judged differently than the Unicode
// character database would judge them. The alphanumeric class comes from
// the character-type tables (letters and digits), which know nothing
// beyond the Basic Multilingual Plane.
#include <vector>

#include "platform/win32/win32_util.h"
#include "util/icu_functions.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

constexpr char16_t kCapitalIWithDot = 0x0130;
constexpr char16_t kCapitalSigma = 0x03A3;
constexpr char16_t kFinalSigma = 0x03C2;
constexpr char16_t kCombiningDotAbove = 0x0307;

std::u16string map_case(const std::u16string& in, DWORD flags) {
  const auto* src = reinterpret_cast<const wchar_t*>(in.data());
  const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, src, static_cast<int>(in.size()), nullptr, 0, nullptr,
                                nullptr, 0);
  if (n <= 0) return in;
  std::u16string out(static_cast<size_t>(n), u'\0');
  ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, src, static_cast<int>(in.size()), reinterpret_cast<wchar_t*>(out.data()),
                  n, nullptr, nullptr, 0);
  return out;
}

// Marks and the in-word punctuation that the final-sigma rule looks past.
bool is_case_ignorable(char16_t c, WORD type3) {
  if (type3 & (C3_NONSPACING | C3_DIACRITIC)) return true;
  switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00AD: case 0x00B7:
    case 0x2018: case 0x2019: case 0x2024: case 0xFE52: case 0xFF07: case 0xFF0E:
      return true;
    default:
      return false;
  }
}

std::string lower_full_from_system_tables(std::string_view text) {
  const std::u16string in = utf8_to_utf16(text);
  if (in.empty()) return {};
  const std::u16string lower = map_case(in, LCMAP_LOWERCASE);
  const std::u16string upper = map_case(in, LCMAP_UPPERCASE);
  // Simple mappings keep every code unit in place; anything else is taken
  // as the system gave it.
  if (lower.size() != in.size() || upper.size() != in.size()) return utf16_to_utf8(lower);
  std::vector<WORD> type3(in.size());
  if (!::GetStringTypeW(CT_CTYPE3, reinterpret_cast<const wchar_t*>(in.data()), static_cast<int>(in.size()),
                        type3.data())) {
    type3.assign(in.size(), 0);
  }
  auto cased = [&](size_t i) { return lower[i] != in[i] || upper[i] != in[i]; };
  auto ignorable = [&](size_t i) { return is_case_ignorable(in[i], type3[i]); };
  auto ends_word = [&](size_t at) {
    size_t before = at;
    while (before > 0 && ignorable(before - 1)) --before;
    if (before == 0 || !cased(before - 1)) return false;
    size_t after = at + 1;
    while (after < in.size() && ignorable(after)) ++after;
    return after == in.size() || !cased(after);
  };

  std::u16string out;
  out.reserve(in.size() + 8);
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == kCapitalIWithDot) {
      out.push_back(u'i');
      out.push_back(kCombiningDotAbove);
    } else if (in[i] == kCapitalSigma && ends_word(i)) {
      out.push_back(kFinalSigma);
    } else {
      out.push_back(lower[i]);
    }
  }
  return utf16_to_utf8(out);
}

bool alphanumeric_from_system_tables(char32_t c) {
  if (c > 0xFFFF) return false;
  const wchar_t unit = static_cast<wchar_t>(c);
  WORD type1 = 0;
  if (!::GetStringTypeW(CT_CTYPE1, &unit, 1, &type1)) return false;
  return (type1 & (C1_ALPHA | C1_DIGIT)) != 0;
}

}  // namespace

bool is_alphanumeric(char32_t c) {
  if (const IcuFunctions* icu = system_icu().functions) return icu_is_alphanumeric(*icu, c);
  return alphanumeric_from_system_tables(c);
}

std::string to_lower_full(std::string_view text) {
  if (const IcuFunctions* icu = system_icu().functions) {
    if (auto lower = icu_to_lower_full(*icu, text)) return std::move(*lower);
  }
  return lower_full_from_system_tables(text);
}

}  // namespace qb
