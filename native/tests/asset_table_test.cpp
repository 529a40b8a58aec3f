#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "shell/asset_table.h"
#include "support/asset_fixture.h"

namespace qb {
namespace {

using testing::brotli_compress;
using testing::make_asset_table;
using testing::sha256_source;

TEST(AssetTable, DecompressesEveryEntryToItsOriginalBytes) {
  const std::map<std::string, std::string> plain = {
      {"/index.html", "<!doctype html><div id=\"root\"></div>"},
      {"/assets/empty.js", ""},
      {"/assets/binary.bin", std::string("\0\x01\xff\x7f zero inside", 17)},
      {"/assets/big.css", std::string(200000, 'a') + "end"},
  };
  const AssetTable table = make_asset_table(plain);
  EXPECT_EQ(table.size(), plain.size());
  for (const auto& [key, bytes] : plain) {
    auto got = table.get(key);
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_EQ(*got, bytes) << key;
  }
}

TEST(AssetTable, AbsentAndUndecodableEntriesReadAsMissing) {
  const AssetTable table = make_asset_table({{"/ok.js", "x"}}, {}, {}, {{"/broken.js", "not brotli at all"}});
  EXPECT_TRUE(table.contains("/broken.js"));
  EXPECT_FALSE(table.get("/broken.js").has_value());
  EXPECT_FALSE(table.get("/missing.js").has_value());
  EXPECT_FALSE(table.get("ok.js").has_value()) << "lookup is by exact key";
  EXPECT_TRUE(table.get("/ok.js").has_value());
}

TEST(AssetTable, DecodesOnceAndKeepsTheResultForEveryCopy) {
  const AssetTable table = make_asset_table({{"/a.js", "alpha"}, {"/b.js", "beta"}}, {}, {}, {{"/bad.js", "nope"}});
  const std::string* first = table.decoded("/a.js");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, "alpha");
  EXPECT_EQ(table.decoded("/a.js"), first);
  const AssetTable copy = table;
  EXPECT_EQ(copy.decoded("/a.js"), first);
  EXPECT_EQ(table.decoded("/bad.js"), nullptr);
  EXPECT_EQ(table.decoded("/missing.js"), nullptr);
  EXPECT_TRUE(table.decodes("/a.js"));
  EXPECT_FALSE(table.decodes("/bad.js"));
  EXPECT_FALSE(table.decodes("/missing.js"));
  EXPECT_EQ(table.compressed("/bad.js"), "nope");
  EXPECT_FALSE(table.compressed("/missing.js").has_value());
  // The hash follows the bytes and nothing else.
  EXPECT_NE(*table.content_hash("/a.js"), *table.content_hash("/b.js"));
  EXPECT_EQ(*table.content_hash("/a.js"), *make_asset_table({{"/other/key.js", "alpha"}}).content_hash("/other/key.js"));
  EXPECT_FALSE(table.content_hash("/missing.js").has_value());
}

TEST(AssetTable, KeepsScriptHashesInAscendingByteOrder) {
  const AssetTable table =
      make_asset_table({}, {"'sha256-b'", "'sha256-B'", "'sha256-a'", "'sha256-+'"}, {{"/index.html", {"'sha256-p'"}}});
  EXPECT_EQ(table.script_hashes(), (std::vector<std::string>{"'sha256-+'", "'sha256-B'", "'sha256-a'", "'sha256-b'"}));
  EXPECT_EQ(table.page_hashes("/index.html"), std::vector<std::string>{"'sha256-p'"});
  EXPECT_TRUE(table.page_hashes("/other.html").empty());
}

TEST(BrotliDecompress, RefusesDamagedStreams) {
  const std::string good = brotli_compress(std::string(5000, 'q') + "tail");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", "\xff\xff\xff\xff garbage"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"trailing data", good + "extra"},
  };
  for (const auto& c : cases) {
    auto r = brotli_decompress(c.bytes);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error_text().rfind("brotli: ", 0), 0u) << c.name << ": " << r.error_text();
  }
  ASSERT_TRUE(brotli_decompress(good).ok());
}

// The table built into this program must agree with its own contents: one
// hash per script chunk and, per page, one per inline script.
TEST(EmbeddedAssets, HashesMatchTheEmbeddedScripts) {
  const AssetTable& table = embedded_assets();
  if (table.size() == 0) GTEST_SKIP() << "front end not built into this binary (npm run build)";
  ASSERT_TRUE(table.get("/index.html").has_value());

  std::multiset<std::string> expected;
  for (const auto& key : table.keys()) {
    auto bytes = table.get(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    if (key.size() > 3 && key.compare(key.size() - 3, 3, ".js") == 0) expected.insert(sha256_source(*bytes));
    if (key.size() > 5 && key.compare(key.size() - 5, 5, ".html") == 0) {
      std::vector<std::string> inline_hashes;
      static const std::regex script(R"(<script\b([^>]*)>([\s\S]*?)</script\s*>)", std::regex::icase);
      for (auto it = std::sregex_iterator(bytes->begin(), bytes->end(), script); it != std::sregex_iterator(); ++it) {
        if (std::regex_search((*it)[1].str(), std::regex(R"(\bsrc\s*=)", std::regex::icase))) continue;
        inline_hashes.push_back(sha256_source((*it)[2].str()));
      }
      EXPECT_EQ(table.page_hashes(key), inline_hashes) << key;
    }
  }
  EXPECT_EQ(std::multiset<std::string>(table.script_hashes().begin(), table.script_hashes().end()), expected);
  EXPECT_TRUE(std::is_sorted(table.script_hashes().begin(), table.script_hashes().end()));
}

}  // namespace
}  // namespace qb
