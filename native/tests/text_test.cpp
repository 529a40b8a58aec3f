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

TEST(SplitNonempty, LeavesOutEmptyPiecesAtAnySeparator) {
  using Parts = std::vector<std::string>;
  const struct {
    std::string text;
    std::string separators;
    Parts parts;
  } cases[] = {
      {"", "\\", {}},
      {"\\\\\\", "\\", {}},
      {"Software", "\\", {"Software"}},
      {"\\a\\\\b\\", "\\", {"a", "b"}},
      {"Software\\Microsoft\\Windows", "\\", {"Software", "Microsoft", "Windows"}},
      {"c:/Users\\me//Temp", "\\/", {"c:", "Users", "me", "Temp"}},
      // Only the separators given split.
      {"a/b\\c", "\\", {"a/b", "c"}},
      {std::string("a\0b\\c", 5), "\\", {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_nonempty(c.text, c.separators), c.parts) << c.text;
}

}  // namespace
}  // namespace qb
