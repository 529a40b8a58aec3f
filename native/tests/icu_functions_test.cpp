// The ICU table as every caller uses it: on Linux filled from the linked
// ICU, under Windows from the system's icu.dll, so these cases hold for
// both wherever a table is there.
#include "util/icu_functions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class IcuTable : public testing::Test {
 protected:
  void SetUp() override {
    icu_ = qb::system_icu().functions;
    if (icu_ == nullptr) GTEST_SKIP() << "no ICU on this system: " << qb::system_icu().problem;
  }
  const qb::IcuFunctions* icu_ = nullptr;
};

TEST_F(IcuTable, NormalFormsIncludingTextsThatGrowPastTheFirstBuffer) {
  const std::string ligature = "\xEF\xB7\xBA";  // U+FDFA: 18 characters under NFKD and NFKC
  const std::string ligature_kd =
      "\xD8\xB5\xD9\x84\xD9\x89 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x87 "
      "\xD9\x88\xD8\xB3\xD9\x84\xD9\x85";
  const struct {
    std::string in;
    qb::NormalForm form;
    std::string out;
  } cases[] = {
      {"", qb::NormalForm::NFC, ""},
      {"e\xCC\x81", qb::NormalForm::NFC, "\xC3\xA9"},
      {"\xC3\xA9", qb::NormalForm::NFD, "e\xCC\x81"},
      {"\xEF\xAC\x81", qb::NormalForm::NFKC, "fi"},         // U+FB01
      {"\xE2\x91\xA0", qb::NormalForm::NFKD, "1"},          // U+2460
      {"\xF0\x9D\x90\x80", qb::NormalForm::NFKC, "A"},      // U+1D400, outside the BMP
      {repeat(ligature, 200), qb::NormalForm::NFKD, repeat(ligature_kd, 200)},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    std::string error;
    ASSERT_TRUE(qb::icu_normalize(*icu_, c.in, c.form, out, error)) << error;
    EXPECT_EQ(out, c.out) << c.in.substr(0, 24);
  }
}

TEST_F(IcuTable, FullLowerCasingGrowsWhereTheMappingDoes) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"HELLO World", "hello world"},
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},  // ΟΣ: final sigma
      {repeat("\xC4\xB0", 300), repeat("i\xCC\x87", 300)},  // U+0130 gains a combining dot
      {"A\xFF", "a\xEF\xBF\xBD"},  // ill-formed input reads as U+FFFD
  };
  for (const auto& c : cases) {
    const auto lower = qb::icu_to_lower_full(*icu_, c.in);
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(*lower, c.out);
  }
}

TEST_F(IcuTable, AlphanumericClass) {
  const struct {
    char32_t c;
    bool expected;
  } cases[] = {{U'a', true}, {U'7', true}, {U'\u00B2', true}, {U'\u2167', true}, {U'\u0645', true},
               {U'!', false}, {U' ', false}, {U'\u0301', false}, {U'\U0001D400', true}, {U'\U0001F600', false}};
  for (const auto& c : cases) EXPECT_EQ(qb::icu_is_alphanumeric(*icu_, c.c), c.expected) << static_cast<unsigned>(c.c);
}

#ifndef _WIN32
TEST(IcuLibrary, LinuxAlwaysHasTheLinkedTable) {
  EXPECT_NE(qb::system_icu().functions, nullptr);
  EXPECT_EQ(qb::system_icu().problem, "");
}
#endif

}  // namespace
