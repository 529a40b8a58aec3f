#include "util/text.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(QuoteText, EscapesLikeJsonStrings) {
  EXPECT_EQ(quote_text("plain"), "\"plain\"");
  EXPECT_EQ(quote_text("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
  EXPECT_EQ(quote_text("a\nb\tc\r\b\f"), "\"a\\nb\\tc\\r\\b\\f\"");
  EXPECT_EQ(quote_text(std::string("\x01\x1F\x7F", 3)), "\"\\u0001\\u001f\\u007f\"");
  EXPECT_EQ(quote_text("\xC3\xA9"), "\"\xC3\xA9\"");
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("HKLM\\Ärger"), "hklm\\Ärger");
  EXPECT_TRUE(iequals_ascii("REG_dword", "reg_DWORD"));
  EXPECT_FALSE(iequals_ascii("a", "ab"));
}

}  // namespace
}  // namespace qb
