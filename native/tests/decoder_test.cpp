#include "ai/tokenizer/decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerDecoder, DecodeChains) {
  const json metaspace_decoder = {{"type", "Metaspace"}, {"replacement", "\u2581"}, {"prepend_scheme", "always"}};
  const struct {
    json description;
    std::vector<std::string> tokens;
    std::string expected;
  } cases[] = {
      {{{"type", "Replace"}, {"pattern", {{"String", "\u2581"}}}, {"content", " "}}, {"\u2581a", "b\u2581"}, " ab "},
      {{{"type", "ByteFallback"}}, {"<0xE2>", "<0x82>", "<0xAC>", "x"}, "\u20acx"},
      // An incomplete character: one replacement per byte, the rest intact.
      {{{"type", "ByteFallback"}}, {"<0xE2>", "<0x82>", "a"}, "\ufffd\ufffda"},
      {{{"type", "ByteFallback"}}, {"<0x41>", "<0xZZ>", "<0x4>"}, "A<0xZZ><0x4>"},
      {{{"type", "Fuse"}}, {"a", "b", "c"}, "abc"},
      {{{"type", "Strip"}, {"content", " "}, {"start", 1}, {"stop", 0}}, {"  a", " b "}, " ab "},
      {{{"type", "Strip"}, {"content", " "}, {"start", 2}, {"stop", 2}}, {"  a  ", " ", ""}, "a"},
      {{{"type", "ByteLevel"}}, {"\u0120Hello", "\u0120w\u00c3\u00a9"}, " Hello w\u00e9"},
      // A cut character ends in a replacement rather than broken UTF-8.
      {{{"type", "ByteLevel"}}, {"\u0120\u00c3"}, " \ufffd"},
      // A token holding a character outside the byte alphabet is kept whole.
      {{{"type", "ByteLevel"}}, {"<|eot_id|>", "\u0120\u4e2d", "\u0120ok"}, "<|eot_id|>\u0120\u4e2d ok"},
      {metaspace_decoder, {"\u2581Hey", "\u2581friend"}, "Hey friend"},
      // Only the marker that encoding added goes; a second one is a real space.
      {metaspace_decoder, {"\u2581\u2581Hey"}, " Hey"},
      {{{"type", "Sequence"},
        {"decoders",
         {{{"type", "Replace"}, {"pattern", {{"String", "\u2581"}}}, {"content", " "}},
          {{"type", "ByteFallback"}},
          {{"type", "Fuse"}},
          {{"type", "Strip"}, {"content", " "}, {"start", 1}, {"stop", 0}}}}},
       {"\u2581Hi", "<0xF0>", "<0x9F>", "<0x98>", "<0x80>", "\u2581there"},
       "Hi\U0001F600 there"},
  };
  for (const auto& c : cases) {
    auto tokens = c.tokens;
    qb::parse_decoder(c.description)->decode_chain(tokens);
    std::string joined;
    for (const auto& t : tokens) joined += t;
    EXPECT_EQ(joined, c.expected) << c.description.dump();
  }
}

TEST(TokenizerDecoder, ReplacementsThatMultiplyEveryTokenAreStopped) {
  // Each token alone stays small (a becomes a million c's), but 100 of them
  // would make 100 MB, and one more step of the chain a hundred times that.
  json d = ascii_tokenizer();
  d["decoder"] = {{"type", "Sequence"},
                  {"decoders",
                   {{{"type", "Replace"}, {"pattern", {{"String", "a"}}}, {"content", std::string(1000, 'b')}},
                    {{"type", "Replace"}, {"pattern", {{"String", "b"}}}, {"content", std::string(1000, 'c')}}}}};
  const std::vector<std::uint32_t> ids(100, 'a');
  auto text = build(d).decode(ids, false);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error_text(), "decoding failed: the text would be larger than 33554432 bytes");
}
