#include "ai/tokenizer/normalizer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerNormalizer, RewritesText) {
  const struct {
    json description;
    std::string input;
    std::string expected;
  } cases[] = {
      {{{"type", "Prepend"}, {"prepend", "\u2581"}}, "hi", "\u2581hi"},
      {{{"type", "Prepend"}, {"prepend", "\u2581"}}, "", ""},
      {{{"type", "Replace"}, {"pattern", {{"String", " "}}}, {"content", "\u2581"}}, "a b  c", "a\u2581b\u2581\u2581c"},
      // A String pattern is literal even when it looks like an expression.
      {{{"type", "Replace"}, {"pattern", {{"String", ".*"}}}, {"content", "!"}}, "a.*b.c", "a!b.c"},
      {{{"type", "Replace"}, {"pattern", {{"Regex", "\\s+"}}}, {"content", " "}}, "a \t\n b\u3000c", "a b c"},
      {{{"type", "NFC"}}, "e\u0301", "\u00e9"},
      {{{"type", "NFKC"}}, "\ufb01 \uff26\uff55\uff4c\uff4c", "fi Full"},
      {{{"type", "Sequence"},
        {"normalizers",
         {{{"type", "Prepend"}, {"prepend", "\u2581"}},
          {{"type", "Replace"}, {"pattern", {{"String", " "}}}, {"content", "\u2581"}}}}},
       "Hi there",
       "\u2581Hi\u2581there"},
  };
  for (const auto& c : cases) {
    std::string text = c.input;
    qb::parse_normalizer(c.description)->normalize(text);
    EXPECT_EQ(text, c.expected) << c.description.dump();
  }
}
