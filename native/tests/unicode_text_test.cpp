#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qb {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Lossy, OneReplacementPerMaximalSubpart) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xFF", R},
      {"a\x80" "b", "a" + R + "b"},
      {"\xE2\x82", R},                  // truncated 3-byte sequence: one
      {"\xE2\x82" "A", R + "A"},
      {"\xF0\x9F\x98", R},              // truncated 4-byte sequence: one
      {"\xC0\xAF", R + R},              // overlong lead is never valid: two
      {"\xE0\x80\xAF", R + R + R},      // E0 needs A0..BF next
      {"\xED\xA0\x80", R + R + R},      // surrogate code point
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\xF5\x80", R + R},
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",  // the Unicode standard's example
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST(Utf16, LoneSurrogatesBecomeReplacements) {
  EXPECT_EQ(utf16_to_utf8(u"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, 'x'}), R + "x");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xDE00, 0xD83D}), R + R);
  EXPECT_EQ(utf16le_to_utf8(std::string("a\0b\0\x3D", 5)), "ab");  // odd byte dropped
  EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98\x80" "a"), (std::u16string{0xD83D, 0xDE00, 'a'}));
}

TEST(UnicodeText, WhiteSpaceIsTheTwentyFiveCodePointsAndTrimsOnlyThem) {
  const char32_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                            0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                            0x3000};
  static_assert(sizeof(white) / sizeof(white[0]) == 25);
  for (char32_t c = 0; c < 0x3100; ++c) {
    const bool expected = std::find(std::begin(white), std::end(white), c) != std::end(white);
    EXPECT_EQ(is_white_space(c), expected) << std::hex << static_cast<uint32_t>(c);
  }
  // Zero-width space and the byte-order mark are not White_Space.
  EXPECT_FALSE(is_white_space(0x200B));
  EXPECT_FALSE(is_white_space(0xFEFF));

  EXPECT_EQ(trim_white_space("\xC2\xA0\t x y \xE3\x80\x80\r\n"), "x y");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");
  EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");
  EXPECT_EQ(trim_white_space(" \t\n"), "");
  EXPECT_FALSE(has_non_white_space("\xE2\x80\xA8\xE2\x80\xA9"));
  EXPECT_TRUE(has_non_white_space(" . "));
}

TEST(UnicodeText, LowerCasingGrowsItsBufferWhenTextLengthens) {
  EXPECT_EQ(to_lower_full("ThumbCache_IDX.DB"), "thumbcache_idx.db");
  EXPECT_EQ(to_lower_full("NVIDIA GeForce RTX 4070"), "nvidia geforce rtx 4070");
  EXPECT_EQ(to_lower_full("\xC3\x84RGER \xCE\xA3"), "\xC3\xA4rger \xCF\x83");  // ÄRGER Σ
  EXPECT_EQ(to_lower_full("\xC4\xB0"), "i\xCC\x87");  // İ lengthens
  std::string many, lowered;
  for (int i = 0; i < 40; ++i) {
    many += "\xC4\xB0";
    lowered += "i\xCC\x87";
  }
  EXPECT_EQ(to_lower_full(many), lowered);  // longer than the first buffer guess
  EXPECT_EQ(to_lower_full("\xFF" "A"), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(to_lower_full(""), "");
}

struct LowerCase {
  const char* input;
  const char* expected;
};

TEST(UnicodeText, LowerCasesWithFullMappingIndependentOfLocale) {
  const LowerCase cases[] = {
      {"Lower My PING", "lower my ping"},
      // Dotted capital I expands to two code points under the full mapping.
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},
      // Plain I stays i: no Turkish rule.
      {"IRQ", "irq"},
      // Capital sigma becomes final sigma at the end of a word only.
      {"\xCE\x9F\xCE\xA3\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x83\xCE\xBF\xCF\x82"},
      {"\xC3\x84RGER", "\xC3\xA4rger"},
      {"42 \xE2\x80\x94 ok", "42 \xE2\x80\x94 ok"},
      {"", ""},
  };
  for (const LowerCase& c : cases) {
    EXPECT_EQ(to_lower_full(c.input), c.expected) << c.input;
  }
}

TEST(UnicodeText, LowerCaseReplacesBrokenUtf8) {
  EXPECT_EQ(to_lower_full("A\xFF" "B"), "a\xEF\xBF\xBD" "b");
}

TEST(UnicodeText, WhiteSpaceFollowsTheProperty) {
  EXPECT_TRUE(is_white_space(U' '));
  EXPECT_TRUE(is_white_space(U'\t'));
  EXPECT_TRUE(is_white_space(U'\u00A0'));  // no-break space
  EXPECT_TRUE(is_white_space(U'\u3000'));  // ideographic space
  EXPECT_TRUE(is_white_space(U'\u2028'));  // line separator
  EXPECT_FALSE(is_white_space(U'\u200B'));  // zero width space has no White_Space
  EXPECT_FALSE(is_white_space(U'x'));
}

TEST(UnicodeText, DecodesOneCharacterOrOneMaximalBrokenPart) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80\xFF\xE2\x82";
  EXPECT_EQ(decode_utf8_at(text, 0).code, 'a');
  const DecodedChar e = decode_utf8_at(text, 1);
  EXPECT_EQ(e.code, 0xE9);
  EXPECT_EQ(e.size, 2u);
  const DecodedChar smile = decode_utf8_at(text, 3);
  EXPECT_EQ(smile.code, 0x1F600);
  EXPECT_EQ(smile.size, 4u);
  const DecodedChar broken = decode_utf8_at(text, 7);
  EXPECT_LT(broken.code, 0);
  EXPECT_EQ(broken.size, 1u);
  // A cut-short sequence is one part, as utf8_lossy replaces it.
  const DecodedChar cut = decode_utf8_at(text, 8);
  EXPECT_LT(cut.code, 0);
  EXPECT_EQ(cut.size, 2u);

  EXPECT_EQ(utf8_char_length(text, 3), 4u);
  EXPECT_EQ(utf8_char_length(text, 7), 0u);
  EXPECT_EQ(utf8_char_length(text, text.size()), 0u);
}

TEST(UnicodeText, WalksValidTextByCharacter) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80";
  size_t pos = 0;
  EXPECT_EQ(next_utf8_char(text, pos), U'a');
  EXPECT_EQ(next_utf8_char(text, pos), U'\u00E9');
  EXPECT_EQ(next_utf8_char(text, pos), U'\U0001F600');
  EXPECT_EQ(pos, text.size());
  size_t length = 0;
  EXPECT_EQ(last_utf8_char(text, &length), U'\U0001F600');
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(last_utf8_char("", &length), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(utf8_char_count(text), 3u);
  std::string built;
  for (char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) append_utf8(built, c);
  EXPECT_EQ(built, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(UnicodeText, DecodingATruncatedSequenceStillMakesProgress) {
  const std::string text = "\xE2\x80";  // first two bytes of an em dash
  const DecodedChar d = decode_utf8_at(text, 0);
  EXPECT_LT(d.code, 0);
  EXPECT_GE(d.size, 1u);
  EXPECT_LE(d.size, text.size());
}

TEST(UnicodeText, TrimsUnicodeWhiteSpaceOnBothEnds) {
  EXPECT_EQ(trim_white_space("  hey  "), "hey");
  EXPECT_EQ(trim_white_space("\xE3\x80\x80hi there\xC2\xA0\n"), "hi there");
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space(""), "");
  // A zero width space is not white space and stays.
  EXPECT_EQ(trim_white_space("\xE2\x80\x8Bhi"), "\xE2\x80\x8Bhi");
}

}  // namespace
}  // namespace qb
