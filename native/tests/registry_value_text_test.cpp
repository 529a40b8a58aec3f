#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/registry_value_text.h"

namespace qb {
namespace {

// UTF-16LE bytes of the given code units.
std::vector<uint8_t> utf16le(std::initializer_list<char16_t> units) {
  std::vector<uint8_t> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

struct DecodeCase {
  const char* label;
  RegistryValue value;
  std::optional<std::string> text;
};

TEST(RegistryValueText, DecodesNumbersAndStrings) {
  const DecodeCase cases[] = {
      {"dword little-endian", {reg_type::kDword, {0x26, 0, 0, 0}}, "38"},
      {"dword zero", {reg_type::kDword, {0, 0, 0, 0}}, "0"},
      {"dword all bits", {reg_type::kDword, {0xFF, 0xFF, 0xFF, 0xFF}}, "4294967295"},
      {"dword high bit", {reg_type::kDword, {0, 0, 0, 0x80}}, "2147483648"},
      {"dword big-endian", {reg_type::kDwordBigEndian, {0, 0, 0, 0x26}}, "38"},
      {"big-endian order matters", {reg_type::kDwordBigEndian, {0x01, 0x02, 0x03, 0x04}}, "16909060"},
      {"dword of 8 bytes", {reg_type::kDword, {1, 0, 0, 0, 0, 0, 0, 0}}, std::nullopt},
      {"dword of 3 bytes", {reg_type::kDword, {1, 0, 0}}, std::nullopt},
      {"empty dword", {reg_type::kDword, {}}, std::nullopt},
      {"big-endian of 2 bytes", {reg_type::kDwordBigEndian, {0, 1}}, std::nullopt},
      {"qword", {reg_type::kQword, {1, 0, 0, 0, 0, 0, 0, 0}}, std::nullopt},
      {"binary", {reg_type::kBinary, {0x31, 0}}, std::nullopt},
      {"none type", {reg_type::kNone, {}}, std::nullopt},
      {"sz with its NUL", {reg_type::kSz, utf16le({u'4', u'0', u'0', 0})}, "400"},
      {"sz with several NULs", {reg_type::kSz, utf16le({u'1', 0, 0, 0})}, "1"},
      {"sz without NUL", {reg_type::kSz, utf16le({u'1', u'0'})}, "10"},
      {"sz keeps inner NUL", {reg_type::kSz, utf16le({u'a', 0, u'b', 0})}, std::string("a\0b", 3)},
      {"empty sz", {reg_type::kSz, {}}, ""},
      {"odd trailing byte dropped", {reg_type::kSz, {'7', 0, 'x'}}, "7"},
      {"expand sz unexpanded", {reg_type::kExpandSz, utf16le({u'%', u'T', u'%', 0})}, "%T%"},
      {"non-ASCII", {reg_type::kSz, utf16le({0x00E9, 0x2014, 0})}, "\xC3\xA9\xE2\x80\x94"},
      {"surrogate pair", {reg_type::kSz, utf16le({0xD83D, 0xDE00, 0})}, "\xF0\x9F\x98\x80"},
      {"lone high surrogate", {reg_type::kSz, utf16le({u'a', 0xD800, u'b', 0})}, "a\xEF\xBF\xBD" "b"},
      {"lone low surrogate", {reg_type::kSz, utf16le({0xDC00, 0})}, "\xEF\xBF\xBD"},
      {"reversed pair", {reg_type::kSz, utf16le({0xDE00, 0xD83D})}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"multi sz", {reg_type::kMultiSz, utf16le({u'a', 0, u'b', 0, 0})}, "a\nb"},
      {"multi sz with empty item", {reg_type::kMultiSz, utf16le({u'a', 0, 0, u'b', 0, 0})}, "a\n\nb"},
      {"empty multi sz", {reg_type::kMultiSz, utf16le({0})}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tweak_value_text(c.value), c.text) << c.label;
  }
}

struct DwordCase {
  const char* text;
  std::optional<uint32_t> number;
  const char* reason;  // when the text is refused
};

TEST(RegistryValueText, ParsesDwordTextOrNamesTheReason) {
  const char* kEmpty = "cannot parse integer from empty string";
  const char* kDigit = "invalid digit found in string";
  const char* kLarge = "number too large to fit in target type";
  const DwordCase cases[] = {
      {"0", 0u, nullptr},
      {"38", 38u, nullptr},
      {"+7", 7u, nullptr},
      {"007", 7u, nullptr},
      {"4294967295", 4294967295u, nullptr},
      {"2147483648", 2147483648u, nullptr},
      {"0x26", 38u, nullptr},
      {"0XfF", 255u, nullptr},
      {"0xFFFFFFFF", 4294967295u, nullptr},
      {"", std::nullopt, kEmpty},
      {"0x", std::nullopt, kEmpty},
      {"+", std::nullopt, kDigit},
      {"-", std::nullopt, kDigit},
      {"-1", std::nullopt, kDigit},
      {" 7", std::nullopt, kDigit},
      {"7 ", std::nullopt, kDigit},
      {"++7", std::nullopt, kDigit},
      {"1e3", std::nullopt, kDigit},
      {"0x1g", std::nullopt, kDigit},
      {"+0x1", std::nullopt, kDigit},
      {"NotSet", std::nullopt, kDigit},
      {"4294967296", std::nullopt, kLarge},
      {"99999999999999999999999", std::nullopt, kLarge},
      {"0x100000000", std::nullopt, kLarge},
  };
  for (const auto& c : cases) {
    Result<uint32_t> parsed = parse_dword_text(c.text);
    if (c.number) {
      ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error_text();
      EXPECT_EQ(*parsed, *c.number) << c.text;
    } else {
      ASSERT_FALSE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed.error_text(), std::string("invalid DWORD value '") + c.text + "': " + c.reason);
    }
  }
}

TEST(RegistryValueText, OnlyExactRegDwordStoresANumber) {
  Result<RegistryValue> dword = registry_value_from_text("REG_DWORD", "38");
  ASSERT_TRUE(dword.ok());
  EXPECT_EQ(dword->type, reg_type::kDword);
  EXPECT_EQ(dword->data, (std::vector<uint8_t>{0x26, 0, 0, 0}));

  for (const char* type : {"REG_SZ", "REG_EXPAND_SZ", "reg_dword", "REG_DWORD ", "nonsense", ""}) {
    Result<RegistryValue> text = registry_value_from_text(type, "38");
    ASSERT_TRUE(text.ok()) << type;
    EXPECT_EQ(text->type, reg_type::kSz) << type;
    // UTF-16 code units plus one NUL.
    EXPECT_EQ(text->data, (std::vector<uint8_t>{'3', 0, '8', 0, 0, 0})) << type;
  }

  Result<RegistryValue> refused = registry_value_from_text("REG_DWORD", "-1");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "invalid DWORD value '-1': invalid digit found in string");
}

TEST(RegistryValueText, WrittenValuesReadBackAsTheSameText) {
  for (const char* text : {"0", "4294967295", "2147483648"}) {
    EXPECT_EQ(tweak_value_text(*registry_value_from_text("REG_DWORD", text)), text);
  }
  for (const char* text : {"", "400", "SwapEffectUpgradeEnable=0;", "\xE2\x80\x94 dash"}) {
    EXPECT_EQ(tweak_value_text(*registry_value_from_text("REG_SZ", text)), text);
  }
}

TEST(RegistryValueText, StringTextDecodesTheStringTypesOnly) {
  EXPECT_EQ(registry_string_text(reg_sz("abc")), "abc");
  EXPECT_EQ(registry_string_text(reg_expand_sz("%windir%")), "%windir%");
  EXPECT_EQ(registry_string_text(reg_multi_sz({"a", "b"})), "a\nb");
  EXPECT_EQ(registry_string_text(RegistryValue{reg_type::kSz, {'h', 0, 0, 0xD8, 0, 0}}), "h\xEF\xBF\xBD");
  EXPECT_EQ(registry_string_text(RegistryValue{reg_type::kSz, {}}), "");
  EXPECT_FALSE(registry_string_text(reg_dword(1)));
  EXPECT_FALSE(registry_string_text(reg_binary({'a', 0})));
}

TEST(RegistryValueText, AnyValueHasATextForm) {
  struct Case {
    RegistryValue value;
    std::string text;
  };
  std::vector<uint8_t> odd = reg_sz("ab").data;
  odd.push_back(0x41);
  const Case cases[] = {
      {reg_sz("\"C:\\Program Files\\App\\app.exe\" -min"), "\"C:\\Program Files\\App\\app.exe\" -min"},
      {reg_expand_sz("%windir%\\system32\\tray.exe"), "%windir%\\system32\\tray.exe"},
      {reg_multi_sz({"a", "b"}), "a\nb"},
      {RegistryValue{reg_type::kSz, odd}, "ab"},
      {RegistryValue{reg_type::kSz, {0x00, 0xD8, 0x41, 0x00}}, "\xEF\xBF\xBD" "A"},
      {reg_dword(16), "16"},
      {reg_qword(18446744073709551615ULL), "18446744073709551615"},
      {reg_binary({1, 2}), "[1, 2]"},
      {RegistryValue{reg_type::kNone, {}}, "[]"},
      {RegistryValue{reg_type::kDwordBigEndian, {0, 0, 0, 16}}, "[0, 0, 0, 16]"},
      // A number of the wrong width shows its bytes.
      {RegistryValue{reg_type::kDword, {1, 2, 3}}, "[1, 2, 3]"},
      {RegistryValue{reg_type::kQword, {255, 0, 0, 0}}, "[255, 0, 0, 0]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_value_text(c.value.type, c.value.data), c.text) << "type " << c.value.type;
  }
}

}  // namespace
}  // namespace qb
