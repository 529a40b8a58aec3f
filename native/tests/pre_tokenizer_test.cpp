#include "ai/tokenizer/pre_tokenizer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerPreTokenizer, SplitBehaviours) {
  const struct {
    json description;
    std::string input;
    std::vector<std::string> expected;
  } cases[] = {
      {split_regex("-", "Removed"), "the-final--countdown", {"the", "final", "countdown"}},
      {split_regex("-", "Isolated"), "the-final--countdown", {"the", "-", "final", "-", "-", "countdown"}},
      {split_regex("-", "MergedWithPrevious"), "the-final--countdown", {"the-", "final-", "-", "countdown"}},
      {split_regex("-", "MergedWithNext"), "the-final--countdown", {"the", "-final", "-", "-countdown"}},
      {split_regex("-", "Contiguous"), "the-final--countdown", {"the", "-", "final", "--", "countdown"}},
      // Delimiters at either end and side by side: a match held for the
      // next gap, or a gap waiting for its match, must still come out.
      {split_regex("-", "MergedWithNext"), "-a--", {"-a", "-", "-"}},
      {split_regex("-", "MergedWithPrevious"), "--a-", {"-", "-", "a-"}},
      {split_regex("-", "Contiguous"), "--a--b", {"--", "a", "--", "b"}},
      {split_regex("-", "Removed"), "---", {}},
      {split_regex("-", "Isolated"), "", {}},
      // Inverted, the pattern names what to keep.
      {split_regex("[a-z]+", "Removed", true), "ab12cd3", {"ab", "cd"}},
      {split_regex("[a-z]+", "Isolated", true), "ab12cd3", {"ab", "12", "cd", "3"}},
      {split_regex("\\s+", "Removed"), "  lead and trail  ", {"lead", "and", "trail"}},
      {split_string(".", "Removed"), "a.b..c", {"a", "b", "c"}},
      {split_string("+", "Isolated"), "1+2", {"1", "+", "2"}},
      // An expression that can match nothing must not loop or split characters.
      {split_regex("x*", "Isolated"), "ab\u00e9", {"a", "b", "\u00e9"}},
      // The LLaMA 3 pattern keeps at most three digits together.
      {split_regex("\\p{N}{1,3}", "Isolated"), "1234567", {"123", "456", "7"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pre_tokenize(c.description, c.input), c.expected) << c.description.dump();
  }
}

TEST(TokenizerPreTokenizer, DigitsMetaspaceByteLevelAndSequence) {
  const json byte_level_regex = {{"type", "ByteLevel"}, {"add_prefix_space", true}, {"use_regex", true}};
  const json byte_level_plain = {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", false}};
  const struct {
    json description;
    std::string input;
    std::vector<std::string> expected;
  } cases[] = {
      {{{"type", "Digits"}, {"individual_digits", true}}, "abc123de4", {"abc", "1", "2", "3", "de", "4"}},
      {{{"type", "Digits"}, {"individual_digits", false}}, "abc123de4", {"abc", "123", "de", "4"}},
      // Other scripts' digits count too.
      {{{"type", "Digits"}, {"individual_digits", false}}, "x\u0663\u0664y", {"x", "\u0663\u0664", "y"}},
      {metaspace("always", true), "Hey friend!", {"\u2581Hey", "\u2581friend!"}},
      {metaspace("always", true), "Hey   friend!", {"\u2581Hey", "\u2581", "\u2581", "\u2581friend!"}},
      {metaspace("always", false), "Hey friend!", {"\u2581Hey\u2581friend!"}},
      {metaspace("never", true), "Hey friend", {"Hey", "\u2581friend"}},
      {metaspace("always", true), " Hey", {"\u2581Hey"}},  // no second marker
      {metaspace("always", true), "\u2581Hey you", {"\u2581Hey", "\u2581you"}},
      {byte_level_regex, "Hello world", {"\u0120Hello", "\u0120world"}},
      {byte_level_regex, "it's 42!!", {"\u0120it", "'s", "\u012042", "!!"}},
      {byte_level_plain, "Hi you\n", {"Hi\u0120you\u010a"}},
      {byte_level_plain, "\u00e9", {"\u00c3\u00a9"}},
      {{{"type", "Sequence"},
        {"pretokenizers", {split_regex("\\s+", "Removed"), {{"type", "Digits"}, {"individual_digits", true}}}}},
       "ab 12",
       {"ab", "1", "2"}},
      // Nested Sequences run their steps in the same order, and each step
      // works on every word the step before made.
      {{{"type", "Sequence"},
        {"pretokenizers",
         {{{"type", "Sequence"}, {"pretokenizers", {split_regex("\\s+", "Removed")}}},
          {{"type", "Sequence"}, {"pretokenizers", {{{"type", "Digits"}, {"individual_digits", true}}, byte_level_plain}}}}}},
       "a1 \u00e92",
       {"a", "1", "\u00c3\u00a9", "2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pre_tokenize(c.description, c.input), c.expected) << c.description.dump();
  }
}

TEST(TokenizerPreTokenizer, MetaspaceFirstSchemePrependsOnlyAtTheStartOfTheInput) {
  EXPECT_EQ(pre_tokenize(metaspace("first", true), "a b", true), (std::vector<std::string>{"\u2581a", "\u2581b"}));
  EXPECT_EQ(pre_tokenize(metaspace("first", true), "a b", false), (std::vector<std::string>{"a", "\u2581b"}));
}

TEST(TokenizerPreTokenizer, LeavesAddedTokenPiecesAlone) {
  auto pre = qb::parse_pre_tokenizer(metaspace("always", true));
  std::vector<qb::TextPiece> pieces{{"a b", true, std::nullopt}, {"<x y>", false, 7u}};
  pre->pre_tokenize(pieces);
  EXPECT_EQ(texts_of(pieces), (std::vector<std::string>{"\u2581a", "\u2581b", "<x y>"}));
  EXPECT_EQ(pieces.back().added_token_id, 7u);
}
