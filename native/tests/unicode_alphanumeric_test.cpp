#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

// The alphanumeric class needs the character database: ICU here, on Windows
// the system's icu.dll or, without one, the system's own tables (whose
// cases are in win32_assistant_test.cpp).
namespace qb {
namespace {

TEST(UnicodeText, AlphanumericCoversLettersAndEveryNumberCategory) {
  struct Case {
    char32_t c;
    bool expected;
  };
  const Case cases[] = {
      {U'a', true},      {U'Z', true},      {U'7', true},
      {U'\u00E9', true},  // é
      {U'\u0664', true},  // Arabic-Indic digit four (Nd)
      {U'\u2167', true},  // Roman numeral eight (Nl)
      {U'\u00BD', true},  // one half (No)
      {U'\u00B2', true},  // superscript two (No)
      {U'\u4E2D', true},  // CJK ideograph
      {U'-', false},     {U'_', false},     {U' ', false},
      {U'!', false},     {U'\u2014', false},  // em dash
      {U'\u0301', false},  // combining acute: neither alphabetic nor a number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_alphanumeric(c.c), c.expected) << static_cast<unsigned>(c.c);
  }
}


TEST(UnicodeText, TrimsTrailingCharactersThatAreNotAlphanumeric) {
  EXPECT_EQ(trim_trailing_non_alphanumeric("thank you!!"), "thank you");
  EXPECT_EQ(trim_trailing_non_alphanumeric(" hi!"), " hi");
  EXPECT_EQ(trim_trailing_non_alphanumeric("ok \xE2\x80\x94 "), "ok");
  EXPECT_EQ(trim_trailing_non_alphanumeric("?!. "), "");
  EXPECT_EQ(trim_trailing_non_alphanumeric("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(trim_trailing_non_alphanumeric("x\xFF"), "x");
}


}  // namespace
}  // namespace qb
