#include "ai/tokenizer/tokenizer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "support/reference_tokenizers.h"
#include "support/scratch_dir.h"
#include "support/tokenizer_descriptions.h"

using namespace qb::test;
using qb::json;

namespace fs = std::filesystem;

namespace {

// A Sequence of `outer` Sequences of 64 copies of `leaf`: 1 + 65 * outer
// components of one kind.
json chain_of(const char* list_key, const json& leaf, int outer) {
  json inner = {{"type", "Sequence"}, {list_key, json::array()}};
  for (int i = 0; i < 64; ++i) inner[list_key].push_back(leaf);
  json top = {{"type", "Sequence"}, {list_key, json::array()}};
  for (int i = 0; i < outer; ++i) top[list_key].push_back(inner);
  return top;
}

}  // namespace

TEST(TokenizerLoad, RefusesUnsupportedOrMalformedComponentsNamingThem) {
  const json lowercase = {{"type", "Lowercase"}};
  const struct {
    const char* path;
    json value;
    const char* expected;
  } cases[] = {
      {"/model/type", "WordPiece", "unsupported model type \"WordPiece\""},
      {"/normalizer", lowercase, "unsupported normalizer type \"Lowercase\""},
      {"/normalizer", {{"type", "Sequence"}, {"normalizers", {{{"type", "NFC"}}, lowercase}}}, "\"Lowercase\""},
      {"/pre_tokenizer", {{"type", "Whitespace"}}, "unsupported pre_tokenizer type \"Whitespace\""},
      {"/post_processor", {{"type", "BertProcessing"}}, "unsupported post_processor type \"BertProcessing\""},
      {"/decoder", {{"type", "WordPiece"}}, "unsupported decoder type \"WordPiece\""},
      {"/decoder", {{"kind", "Fuse"}}, "decoder has no \"type\""},
      {"/model/dropout", 0.1, "dropout"},
      {"/model/merges", {"a zz"}, "\"zz\", which is not in the vocabulary"},
      {"/model/merges", {"abc"}, "merge 1 must be two tokens"},
      {"/model/merges", json::array({json::array({"a"})}), "merge 1 must be"},
      {"/model/merges", "a b", "\"merges\" must be a list"},
      {"/model/vocab", {1, 2}, "\"vocab\" must be an object"},
      {"/model/vocab", {{"a", -1}}, "non-negative"},
      {"/model/vocab", {{"a", "1"}}, "non-negative"},
      {"/model/vocab", {{std::string(2000, 'a'), 1}}, "longer than"},
      {"/pre_tokenizer", split_regex("(", "Isolated"), "invalid regular expression"},
      {"/pre_tokenizer", split_regex("a", "Sideways"), "unknown split behavior \"Sideways\""},
      {"/pre_tokenizer", {{"type", "Split"}, {"pattern", {{"Glob", "*"}}}, {"behavior", "Removed"}}, "\"String\" or \"Regex\""},
      {"/pre_tokenizer", {{"type", "Metaspace"}, {"replacement", "ab"}}, "exactly one character"},
      {"/pre_tokenizer", {{"type", "Metaspace"}, {"replacement", "_"}, {"prepend_scheme", "sometimes"}}, "prepend_scheme"},
      {"/decoder", {{"type", "Strip"}, {"content", ""}, {"start", 1}}, "exactly one character"},
      {"/decoder", {{"type", "Strip"}, {"content", " "}, {"start", -1}}, "non-negative"},
      {"/post_processor",
       {{"type", "TemplateProcessing"}, {"single", {{{"SpecialToken", {{"id", "<s>"}}}}, {{"Sequence", {{"id", "A"}}}}}}},
       "\"<s>\" is used in \"single\" but missing"},
      {"/post_processor", {{"type", "TemplateProcessing"}, {"single", {{{"Sequence", {{"id", "B"}}}}}}}, "sequence \"B\""},
      {"/post_processor",
       {{"type", "TemplateProcessing"}, {"single", {{{"Sequence", {{"id", "A"}}}}, {{"Sequence", {{"id", "A"}}}}}}},
       "sequence A once"},
      {"/added_tokens", json::array({added_token(1, std::string(300, 'x'), true, false)}), "longer than"},
      {"/added_tokens", {{{"content", "<s>"}}}, "field \"id\" is missing"},
      {"/padding", {{"strategy", "Longest"}}, "\"strategy\""},
      {"/padding", {{"strategy", {{"Fixed", 1e12}}}}, "Fixed"},
      {"/truncation", {{"max_length", 5}, {"direction", "Up"}}, "unknown direction \"Up\""},
      {"/truncation", {{"direction", "Left"}}, "\"max_length\" is missing"},
      // Each Sequence is short, yet every encode would walk all 261 steps.
      {"/normalizer", chain_of("normalizers", {{"type", "NFC"}}, 4), "normalizer chains more than 256 components"},
      {"/pre_tokenizer", chain_of("pretokenizers", {{"type", "Digits"}}, 4),
       "pre_tokenizer chains more than 256 components"},
      {"/post_processor", chain_of("processors", {{"type", "ByteLevel"}}, 4),
       "post_processor chains more than 256 components"},
      {"/decoder", chain_of("decoders", {{"type", "Fuse"}}, 4), "decoder chains more than 256 components"},
  };
  for (const auto& c : cases) {
    json d = ascii_tokenizer();
    d[json::json_pointer(c.path)] = c.value;
    auto result = qb::load_tokenizer_text(d.dump());
    ASSERT_FALSE(result.ok()) << c.path << " " << c.value.dump();
    EXPECT_NE(result.error_text().find(c.expected), std::string::npos)
        << "error: " << result.error_text() << "\nexpected to contain: " << c.expected;
  }
  json long_chain = ascii_tokenizer();
  long_chain["normalizer"] = chain_of("normalizers", {{"type", "NFC"}}, 3);
  EXPECT_TRUE(qb::load_tokenizer_text(long_chain.dump()).ok()) << "196 components are within the limit";

  json empty_token = ascii_tokenizer();
  empty_token["added_tokens"] = json::array({added_token(1000, "", true, false)});
  EXPECT_EQ(encode(build(empty_token), "ab"), (Ids{'a', 'b'}));

  json no_model = ascii_tokenizer();
  no_model.erase("model");
  auto result = qb::load_tokenizer_text(no_model.dump());
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error_text().find("\"model\" is missing"), std::string::npos) << result.error_text();
}

TEST(TokenizerLoad, MalformedJsonIsAnErrorNotACrash) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string cases[] = {
      "",
      "{",
      "not json",
      "[1, 2]",
      "null",
      R"({"model": {"type": "BPE", "vocab": {"a": 1}, "merges": [}})",
      "{\"model\": \"\xff\"}",
      R"({"model": {"type": "BPE", "vocab": {"\ud800": 1}, "merges": []}})",
      deep,
      "{\"a\":" + deep + "}",
  };
  for (const auto& text : cases) {
    auto result = qb::load_tokenizer_text(text);
    ASSERT_FALSE(result.ok()) << text.substr(0, 80);
    EXPECT_EQ(result.error_text().rfind("invalid tokenizer.json: ", 0), 0u) << result.error_text();
  }
  auto missing = qb::load_tokenizer_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "no-such-file.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error_text().find("cannot read"), std::string::npos) << missing.error_text();
}

TEST(TokenizerLoad, DepthIsCountedOutsideStringsAndLongListsLoad) {
  // Brackets inside strings are no nesting.
  json d = ascii_tokenizer();
  d["model"]["vocab"][std::string(100, '[') + "\"{"] = 200;
  auto brackets = qb::load_tokenizer_text(d.dump());
  ASSERT_TRUE(brackets.ok()) << brackets.error_text();
  EXPECT_EQ(brackets->token_to_id(std::string(100, '[') + "\"{"), 200u);

  // 200000 small objects in one list: with the depth check done inside the
  // parser this took many minutes (each ending object rescanned the list).
  std::string text = ascii_tokenizer().dump();
  text.pop_back();
  text += ",\"extra\":[";
  for (int i = 0; i < 200000; ++i) text += i ? ",{}" : "{}";
  text += "]}";
  auto long_list = qb::load_tokenizer_text(text);
  EXPECT_TRUE(long_list.ok()) << long_list.error_text();
}

TEST(TokenizerEncode, BoundsAndCleansItsInput) {
  const auto tokenizer = build(ascii_tokenizer());
  // Broken UTF-8 reads as U+FFFD, which this vocabulary does not know.
  EXPECT_EQ(encode(tokenizer, "a\xff" "b\xe2\x82"), (Ids{'a', 0, 'b', 0}));
  auto too_long = tokenizer.encode(std::string((4u << 20) + 1, 'a'), false);
  ASSERT_FALSE(too_long.ok());
  EXPECT_NE(too_long.error_text().find("larger than"), std::string::npos) << too_long.error_text();

  // A replacement that multiplies the text is stopped rather than followed.
  json d = ascii_tokenizer();
  d["normalizer"] = {{"type", "Replace"}, {"pattern", {{"Regex", ""}}}, {"content", std::string(1000, 'z')}};
  auto grown = build(d).encode(std::string(64u << 10, 'a'), false);
  ASSERT_FALSE(grown.ok());
  EXPECT_NE(grown.error_text().find("grew beyond"), std::string::npos) << grown.error_text();

  // So is a prefix added to each of many small pieces (here 100000 pieces
  // cut apart by an added token), and a chain of steps that each double the
  // text: forty ByteLevel steps would turn one space into a terabyte.
  d = ascii_tokenizer();
  d["added_tokens"] = json::array({added_token(1000, "a", false, false)});
  d["normalizer"] = {{"type", "Prepend"}, {"prepend", std::string(1000, 'z')}};
  std::string pieces;
  for (int i = 0; i < 100000; ++i) pieces += "ab";
  auto prefixed = build(d).encode(pieces, false);
  ASSERT_FALSE(prefixed.ok());
  EXPECT_NE(prefixed.error_text().find("grew beyond"), std::string::npos) << prefixed.error_text();
  d = ascii_tokenizer();
  d["pre_tokenizer"] = {{"type", "Sequence"}, {"pretokenizers", json::array()}};
  const json byte_level = {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"use_regex", false}};
  for (int i = 0; i < 40; ++i) d["pre_tokenizer"]["pretokenizers"].push_back(byte_level);
  auto doubled = build(d).encode(" ", false);
  ASSERT_FALSE(doubled.ok());
  EXPECT_NE(doubled.error_text().find("grew beyond"), std::string::npos) << doubled.error_text();

  // A pattern that backtracks without end gives up with an error.
  d = ascii_tokenizer();
  d["pre_tokenizer"] = split_regex("(a|aa)+$", "Isolated");
  auto stalled = build(d).encode(std::string(200, 'a') + "b", false);
  ASSERT_FALSE(stalled.ok());
  EXPECT_NE(stalled.error_text().find("regular expression search failed"), std::string::npos) << stalled.error_text();
}

TEST(TokenizerEncode, ByteFallbackRoundTripsThroughTheDecoder) {
  json d = ascii_tokenizer();
  for (int b = 0; b < 256; ++b) {
    char name[8];
    std::snprintf(name, sizeof name, "<0x%02X>", b);
    d["model"]["vocab"][name] = 300 + b;
  }
  d["model"]["byte_fallback"] = true;
  d["decoder"] = {{"type", "Sequence"}, {"decoders", {{{"type", "ByteFallback"}}, {{"type", "Fuse"}}}}};
  const auto tokenizer = build(d);
  const std::string text = "caf\u00e9 \U0001F468\u200D\U0001F469 \u4e2d";
  const auto ids = encode(tokenizer, text);
  EXPECT_EQ(Ids(ids.begin(), ids.begin() + 5), (Ids{'c', 'a', 'f', 300 + 0xC3, 300 + 0xA9}));
  EXPECT_EQ(*tokenizer.decode(ids, false), text);
  // Half a character decodes to replacements, never to broken UTF-8.
  const auto half = *tokenizer.decode(Ids{300 + 0xE4, 300 + 0xB8}, false);
  EXPECT_EQ(half, "\ufffd\ufffd");
}

TEST(TokenizerConcurrency, OneTokenizerServesSeveralThreads) {
  ASSERT_NE(reference_tokenizer("llama3"), nullptr);
  const qb::Tokenizer& tokenizer = *reference_tokenizer("llama3");
  const qb::json table = read_json_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "expected_ids.json");
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> cases;
  for (const auto& c : table["cases"]) {
    if (c["tokenizer"] == "llama3" && c["add_special_tokens"]) cases.emplace_back(c["text"], c["ids"]);
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        for (const auto& [text, expected] : cases) {
          auto ids = tokenizer.encode(text, true);
          if (!ids.ok() || *ids != expected) ++mismatches;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(TokenizerFile, MetaspaceTokenizerEncodesAndDecodesBack) {
  auto loaded = qb::load_tokenizer_file(fs::path(QB_TEST_DATA_DIR) / "tokenizer" / "metaspace_bpe.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error_text();
  const qb::Tokenizer& tokenizer = *loaded;
  const struct {
    std::string text;
    Ids expected;
  } cases[] = {
      {"Hello world", {1, 15, 20, 2}},
      // NFC first: the decomposed e + accent is spelled with the bytes of \u00e9.
      {"Hello  we\u0301", {1, 15, 3, 16, 21, 22, 2}},
      // After an added token the text does not start the input: no marker.
      {"<s>Hello", {1, 1, 4, 5, 12, 7, 2}},
      {"", {1, 2}},
  };
  for (const auto& c : cases) {
    const auto ids = encode(tokenizer, c.text, true);
    EXPECT_EQ(ids, c.expected) << c.text;
  }
  EXPECT_EQ(*tokenizer.decode(encode(tokenizer, "Hello  w\u00e9", true), true), "Hello  w\u00e9");
  // Only the very first token loses its marker, so a kept "<s>" leaves the
  // space of the word after it.
  EXPECT_EQ(*tokenizer.decode(Ids{1, 15, 20, 2}, false), "<s> Hello world</s>");
}

TEST(TokenizerFile, ReadsOnlyRegularFiles) {
  // A FIFO put in the file's place would hold a blocking open for ever, a
  // link to a device would be read without end.
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zeros.json");
  const fs::path folder = fs::path(QB_TEST_DATA_DIR) / "tokenizer";
  const fs::path missing = folder / "missing.json";
  const std::pair<fs::path, std::string> cases[] = {
      {folder, folder.string() + " is not a regular file"},
      {dir / "fifo.json", (dir / "fifo.json").string() + " is not a regular file"},
      {dir / "zeros.json", (dir / "zeros.json").string() + " is not a regular file"},
      {missing, "cannot read " + missing.string()},
  };
  for (const auto& [path, error] : cases) {
    auto loaded = qb::load_tokenizer_file(path);
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_EQ(loaded.error_text().rfind(error, 0), 0u) << loaded.error_text();
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.json"));
}
