// The assistant's Windows-only ground: the ICU table from the system's
// icu.dll (absent under Wine and before Windows 10 version 1903), the
// tokenizer's refusal where it is absent, Oniguruma as built for Windows,
// and the system tables that stand in for ICU in the knowledge mode.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ai/tokenizer/tokenizer.h"
#include "support/tokenizer_descriptions.h"
#include "util/icu_functions.h"
#include "util/unicode_text.h"

using namespace qb::test;
using qb::json;
using testing::HasSubstr;

namespace {

bool system_has_icu_dll() {
  const HMODULE library = ::LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return false;
  ::FreeLibrary(library);
  return true;
}

TEST(Win32Assistant, IcuTableIsThereExactlyWhenTheSystemHasIcuDll) {
  const qb::IcuLibrary& icu = qb::system_icu();
  EXPECT_EQ(icu.functions != nullptr, system_has_icu_dll());
  if (icu.functions == nullptr) {
    EXPECT_THAT(icu.problem, HasSubstr("icu.dll"));
  }
}

TEST(Win32Assistant, TokenizerNeedingUnicodeRulesIsRefusedClearlyWithoutIcu) {
  if (system_has_icu_dll()) GTEST_SKIP() << "this system has icu.dll";
  json single_word = added_token(200, "hi", false, true);
  single_word["single_word"] = true;
  const struct {
    const char* path;
    json value;
    const char* component;
  } cases[] = {
      {"/normalizer", {{"type", "NFKC"}}, "normalizer NFKC"},
      {"/normalizer", {{"type", "Sequence"}, {"normalizers", {{{"type", "Prepend"}, {"prepend", "_"}}, {{"type", "NFD"}}}}},
       "normalizer NFD"},
      {"/pre_tokenizer", {{"type", "Digits"}, {"individual_digits", true}}, "pre_tokenizer Digits"},
      {"/added_tokens", json::array({single_word}), "added token 1 (single_word)"},
  };
  for (const auto& c : cases) {
    json description = ascii_tokenizer();
    description[json::json_pointer(c.path)] = c.value;
    const auto loaded = qb::load_tokenizer_text(description.dump());
    ASSERT_FALSE(loaded.ok()) << c.component;
    EXPECT_THAT(loaded.error_text(), HasSubstr(std::string(c.component) + " needs the Unicode character rules"));
    EXPECT_THAT(loaded.error_text(), HasSubstr("icu.dll"));
  }
}

// Oniguruma as cross-built for Windows, with its own Unicode tables.
TEST(Win32Assistant, TokenizerWithoutUnicodeRulesLoadsAndSplitsWithOniguruma) {
  EXPECT_EQ(pre_tokenize(split_regex("\\p{L}+", "Isolated"), "h\xC3\xA9llo w\xC3\xB6rld 42!"),
            (std::vector<std::string>{"h\xC3\xA9llo", " ", "w\xC3\xB6rld", " 42!"}));
  json description = ascii_tokenizer();
  description["pre_tokenizer"] = split_regex("\\s+", "Removed");
  const auto loaded = qb::load_tokenizer_text(description.dump());
  ASSERT_TRUE(loaded.ok()) << loaded.error_text();
  const auto ids = loaded->encode("a  b", false);
  ASSERT_TRUE(ids.ok()) << ids.error_text();
  EXPECT_EQ(*ids, (Ids{'a', 'b'}));
}

// The knowledge mode's text rules answer as ICU does for the texts it
// meets, with or without icu.dll.
TEST(Win32Assistant, KnowledgeModeTextRulesWithOrWithoutIcu) {
  const struct {
    const char* in;
    const char* lower;
  } lower_cases[] = {
      {"How Do I SPEED UP my PC?", "how do i speed up my pc?"},
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},             // final sigma
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},               // U+0130
      {"CAF\xC3\x89", "caf\xC3\xA9"},
  };
  for (const auto& c : lower_cases) EXPECT_EQ(qb::to_lower_full(c.in), c.lower) << c.in;
  const struct {
    char32_t c;
    bool expected;
  } alnum_cases[] = {{U'a', true}, {U'Z', true}, {U'7', true}, {U'\u00E9', true}, {U'\u0416', true},
                     {U'!', false}, {U' ', false}, {U'?', false}, {U'\u2014', false}};
  for (const auto& c : alnum_cases) EXPECT_EQ(qb::is_alphanumeric(c.c), c.expected) << static_cast<unsigned>(c.c);
}

}  // namespace
