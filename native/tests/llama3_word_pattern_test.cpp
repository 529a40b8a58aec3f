#include "ai/tokenizer/llama3_word_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ai/tokenizer/onig_regex.h"
#include "support/reference_tokenizers.h"
#include "support/tokenizer_descriptions.h"
#include "util/json_text.h"
#include "util/unicode_text.h"

using namespace qb::test;
using qb::Llama3WordPattern;
using qb::OnigRegex;

namespace {

using Matches = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

const OnigRegex& oniguruma() {
  static const OnigRegex regex(Llama3WordPattern::kPattern);
  return regex;
}

Matches by_hand(std::string_view text) {
  Matches out;
  out.reserve(text.size() / 2);
  Llama3WordPattern::get().for_each_match(text, oniguruma(),
                                          [&](std::size_t start, std::size_t end) { out.emplace_back(start, end); });
  return out;
}

Matches by_oniguruma(std::string_view text, const OnigRegex& regex = oniguruma()) {
  Matches out;
  out.reserve(text.size() / 2);
  regex.for_each_match(text, [&](std::size_t start, std::size_t end) { out.emplace_back(start, end); });
  return out;
}

// Where the two first part, to show in a failure.
std::string first_difference(std::string_view text, const Matches& a, const Matches& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
    const auto word = [&](const Matches& m) {
      // Quoted as JSON, so line breaks and other controls show.
      return i < m.size() ? qb::json(std::string(text.substr(m[i].first, m[i].second - m[i].first)))
                                  .dump(-1, ' ', false, qb::json::error_handler_t::replace) : "none";
    };
    return "match " + std::to_string(i) + ": by hand " + word(a) + ", Oniguruma " + word(b);
  }
  return "";
}

void expect_same_matches(std::string_view text) {
  const Matches hand = by_hand(text);
  const Matches onig = by_oniguruma(text);
  EXPECT_EQ(hand, onig) << first_difference(text, hand, onig);
}

std::string utf8(char32_t c) {
  std::string out;
  qb::append_utf8(out, c);
  return out;
}

bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

}  // namespace

// Every code point, once each: the classes the hand matcher reads must be
// those the expression's own classes give.
TEST(TokenizerLlama3WordPattern, ClassifiesEveryCodePointAsOnigurumaDoes) {
  std::string all;
  std::vector<char32_t> at_offset;  // the code point starting at each byte
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    at_offset.resize(all.size() + 1, 0);
    at_offset[all.size()] = c;
    all += utf8(c);
  }
  const struct {
    const char* expression;
    std::uint8_t bit;
  } classes[] = {{"\\p{L}", Llama3WordPattern::kLetter},
                 {"\\p{N}", Llama3WordPattern::kNumber},
                 {"\\s", Llama3WordPattern::kSpace},
                 {"[\\r\\n]", Llama3WordPattern::kLineBreak}};
  const Llama3WordPattern& pattern = Llama3WordPattern::get();
  for (const auto& cls : classes) {
    std::vector<bool> in_class(0x110000, false);
    std::size_t members = 0;
    for (const auto& [start, end] : by_oniguruma(all, OnigRegex(cls.expression))) {
      in_class[at_offset[start]] = true;
      ++members;
    }
    EXPECT_GT(members, 0u) << cls.expression;
    std::size_t wrong = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
      if (!is_scalar_value(c)) continue;
      const bool by_table = (pattern.classes(c) & cls.bit) != 0;
      if (by_table != in_class[c] && ++wrong <= 5) {
        ADD_FAILURE() << cls.expression << " U+" << std::hex << static_cast<std::uint32_t>(c) << ": table says "
                      << by_table;
      }
    }
    EXPECT_EQ(wrong, 0u) << cls.expression;
  }
}

// Every code point in each place of a contraction's letters, so case
// folding is Oniguruma's wherever it could matter (U+017F, long s, folds
// onto s; U+212A, the Kelvin sign, onto k, which no contraction has).
TEST(TokenizerLlama3WordPattern, EveryCodePointInAContractionSplitsAsOniguruma) {
  std::string text;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    const std::string s = utf8(c);
    // After a line break an apostrophe always starts a match; after a
    // space it would go with the space.
    text += "\n'" + s + "e\n'" + s + "l\n'r" + s + "\n'l" + s;
  }
  expect_same_matches(text);
}

TEST(TokenizerLlama3WordPattern, HandPickedTextsSplitAsOniguruma) {
  const char* texts[] = {
      "", "a", " ", "\n", "it's", "IT'S", "we'RE they'Ve I'M you'LL he'D don't", "'", "''s", "'x", "'ſ", "'ſt", "'\u212a",
      "ﬆ'ﬆ", "'re'", "'r", "'l", "'ll'", "12345 6", "x1234y", "١٢٣٤", "Ⅻ½²", "  x", "   \n", "a \n\n b", "a  \t b",
      "a \r\n\r\n  b", "end  ", " \u00a0\u3000x", "\u2028\u2029", "\u0085a", "x\u00a0y", "\r\nx", "\rx", "a\n", "!!\n\n",
      " !!\r\n", " ", "e\u0301t\u0301é", "\U0001F600\U0001F44D\u200D\U0001F3FD", "日本語のテキスト", "русский текст",
      "مرحبا بالعالم", "हिन्दी", "\v\f", " \v x",
  };
  for (const char* text : texts) expect_same_matches(text);
}

// Random mixes of letters of several scripts, digits, marks, apostrophes,
// white space of many kinds, symbols and emoji, with long runs of one piece.
TEST(TokenizerLlama3WordPattern, RandomTextsSplitAsOniguruma) {
  const std::vector<std::string> pieces = {
      "a", "Z", "s", "S", "t", "re", "VE", "m", "ll", "D", "ſ", "\u212a", "é", "e\u0301", "ß", "ǅ", "ж", "Ω", "ά",
      "日", "の", "한", "ก", "\u0e31", "ע", "م", "ह", "\u093f", "\u0301", "\u20dd", "0", "7", "٣", "๓", "Ⅳ", "½",
      "²", "'", "’", "`", " ", " ", " ", "  ", "\t", "\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u00a0", "\u1680",
      "\u2003", "\u200b", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff", ".", ",", "-", "_", "(", "#",
      "\\", "\"", "€", "\U0001F600", "\u200d", "\U0001F3FD", "\U00010400", "\U0001D7CE", "\U000E0001", "\U000F0000",
      "\x7f", std::string(1, '\0'),
  };
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> chance(0, 99);
  std::uniform_int_distribution<int> run(2, 3000);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) {
      const std::string& piece = pieces[pick(random)];
      const int repeat = chance(random) < 3 ? run(random) : 1;
      for (int k = 0; k < repeat; ++k) text += piece;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    expect_same_matches(text);
    if (HasFailure()) return;
  }
}

// The tokenizer reads invalid input as U+FFFD, but the matcher must not
// depend on that: bytes that are not UTF-8 go to Oniguruma, whatever it
// makes of them, and everything before them is still matched alike.
TEST(TokenizerLlama3WordPattern, BytesThatAreNotUtf8SplitAsOniguruma) {
  const std::vector<std::string> pieces = {
      "a", "b", " ", "\n", "1", "'", "s", ".", "é", "日", "\U0001F600", "\x80", "\xbf", "\xc0\xaf", "\xc3", "\xe3\x81",
      "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf5", "\xff", "\xe3 ", "\xf0\x9f",
  };
  std::mt19937 random(77);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 30);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    SCOPED_TRACE("round " + std::to_string(round));
    expect_same_matches(text);
    if (HasFailure()) return;
  }
}

// Only the exact text is matched by hand: another pattern, however close,
// keeps Oniguruma's meaning.
TEST(TokenizerLlama3WordPattern, OtherSpellingsKeepTheirOwnMeaning) {
  std::string two_digits(Llama3WordPattern::kPattern);
  two_digits.replace(two_digits.find("{1,3}"), 5, "{1,2}");
  EXPECT_EQ(pre_tokenize(split_regex(two_digits, "Isolated"), "it's 12345"),
            (std::vector<std::string>{"it", "'s", " ", "12", "34", "5"}));
  EXPECT_EQ(pre_tokenize(split_regex(std::string(Llama3WordPattern::kPattern), "Isolated"), "it's 12345"),
            (std::vector<std::string>{"it", "'s", " ", "123", "45"}));
}

// Oniguruma backtracks through a run of white space once per character, and
// gives up past its retry limit: a long run of spaces used to fail the
// whole encode.
TEST(TokenizerLlama3WordPattern, EncodesAMillionSpacesInARow) {
  const qb::Tokenizer* tokenizer = reference_tokenizer("llama3");
  ASSERT_NE(tokenizer, nullptr);
  const std::string text = "a" + std::string(2'000'000, ' ') + "b\n";
  auto ids = tokenizer->encode(text, false);
  ASSERT_TRUE(ids.ok()) << ids.error_text();
  auto decoded = tokenizer->decode(*ids, false);
  ASSERT_TRUE(decoded.ok()) << decoded.error_text();
  EXPECT_EQ(*decoded, text);
  // The run less its last space is one word; the last space goes with the
  // letter after it.
  const auto space_b = tokenizer->token_to_id("\u0120b");
  ASSERT_TRUE(space_b.has_value());
  EXPECT_EQ(ids->at(ids->size() - 2), *space_b);
}
