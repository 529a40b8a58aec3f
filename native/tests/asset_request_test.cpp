#include <gtest/gtest.h>

#include <optional>

#include "shell/asset_request.h"
#include "shell/asset_table.h"
#include "support/asset_fixture.h"

namespace qb {
namespace {

const std::string kShell = "<!doctype html><html><head></head><body><div id=\"root\"></div></body></html>";

AppContext test_context() {
  AppContext c = generated_context(testing::make_asset_table(
      {
          {"/index.html", kShell},
          {"/assets/index-abc.js", "console.log('entry')"},
          {"/assets/index-abc.js.map", "{\"version\":3}"},
          {"/assets/index-abc.css", "body{}"},
          {"/about.html", "<p>about</p>"},
          {"/docs/index.html", "<p>docs</p>"},
          {"/a b.txt", "spaced"},
          {"/img/logo.svg", "<svg/>"},
      },
      {"'sha256-Z'", "'sha256-A'"}, {{"/about.html", {"'sha256-inline'"}}},
      {{"/broken.html", "not brotli"}}));
  return c;
}

struct RequestCase {
  const char* path;
  const char* served_key;
  const char* content_type;
};

TEST(AssetRequest, ServesTheFirstPresentCandidate) {
  const AppContext context = test_context();
  const RequestCase cases[] = {
      RequestCase{"/", "/index.html", "text/html"}, RequestCase{"", "/index.html", "text/html"},
      RequestCase{"/index.html", "/index.html", "text/html"},
      RequestCase{"/index.html?x=1&y=2", "/index.html", "text/html"},
      RequestCase{"/dashboard#top", "/index.html", "text/html"},
      RequestCase{"/splash", "/index.html", "text/html"},
      // The requested extension names the type even when the shell answers.
      RequestCase{"/favicon.svg", "/index.html", "image/svg+xml"},
      RequestCase{"/assets/", "/index.html", "text/html"},
      RequestCase{"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
      RequestCase{"/assets/index-abc.js?v=2", "/assets/index-abc.js", "text/javascript"},
      RequestCase{"/assets/index-abc.js.map", "/assets/index-abc.js.map", "application/json"},
      RequestCase{"/assets/index-abc.css", "/assets/index-abc.css", "text/css"},
      RequestCase{"/img/logo.svg", "/img/logo.svg", "image/svg+xml"},
      RequestCase{"/about", "/about.html", "text/html"}, RequestCase{"/about/", "/about.html", "text/html"},
      RequestCase{"/docs", "/docs/index.html", "text/html"},
      RequestCase{"/docs/", "/docs/index.html", "text/html"},
      RequestCase{"/a%20b.txt", "/a b.txt", "text/plain"},
      RequestCase{"/%61bout", "/about.html", "text/html"},
      RequestCase{"/bad%zzescape", "/index.html", "text/html"},
      // Stored bytes that do not decompress count as absent.
      RequestCase{"/broken", "/index.html", "text/html"},
      RequestCase{"/unknown.xyz", "/index.html", "text/html"},
      RequestCase{"/../index.html", "/index.html", "text/html"}
  };
  for (const RequestCase& c : cases) {
    const AssetResponse r = handle_asset_request(context, c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.served_key, c.served_key) << c.path;
    EXPECT_EQ(r.content_type, c.content_type) << c.path;
    EXPECT_EQ(r.body, *context.assets.get(c.served_key)) << c.path;
    const bool html = std::string(c.served_key).find(".html") != std::string::npos;
    bool has_csp = false;
    bool nosniff = false;
    bool no_referrer = false;
    for (const auto& [name, value] : r.headers) {
      has_csp = has_csp || name == "Content-Security-Policy";
      nosniff = nosniff || (name == "X-Content-Type-Options" && value == "nosniff");
      no_referrer = no_referrer || (name == "Referrer-Policy" && value == "no-referrer");
    }
    EXPECT_EQ(has_csp, html) << c.path << ": the policy header goes with HTML documents only";
    EXPECT_TRUE(nosniff) << c.path << ": no answer may be sniffed as another type";
    EXPECT_TRUE(no_referrer) << c.path << ": no answer may let the page's address out";
  }
}

TEST(AssetRequestPolicy, HtmlAnswerCarriesPolicyWithSortedScriptHashesAndPageHashes) {
  const AppContext context = test_context();
  auto policy_of = [](const AssetResponse& r) {
    for (const auto& [name, value] : r.headers) {
      if (name == "Content-Security-Policy") return value;
    }
    return std::string("(none)");
  };
  const AssetResponse shell = handle_asset_request(context, "/");
  EXPECT_EQ(policy_of(shell),
            "default-src 'self' data: blob:; "
            "script-src 'self' 'unsafe-inline' 'sha256-A' 'sha256-Z'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  const AssetResponse about = handle_asset_request(context, "/about");
  EXPECT_NE(policy_of(about).find("'sha256-A' 'sha256-Z' 'sha256-inline'; style-src"), std::string::npos)
      << policy_of(about);
}

TEST(AssetRequestPolicy, ExtendsScriptSrc) {
  struct Case {
    const char* policy;
    const char* header;
  };
  const Case cases[] = {
      {"default-src 'self'; script-src 'none';", "default-src 'self'; script-src 'none' 'self' 'sha256-h' 'sha256-p'"},
      {"default-src 'self';", "default-src 'self'; script-src 'self' 'sha256-h' 'sha256-p'"},
      {"  img-src   data: ;; script-src 'self'  ", "img-src data:; script-src 'self' 'sha256-h' 'sha256-p'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(html_security_policy(c.policy, {"'sha256-h'"}, {"'sha256-p'"}), c.header) << c.policy;
  }
}

TEST(AssetRequest, EmptyTableAnswersNotFound) {
  const AppContext context = generated_context(AssetTable{});
  const AssetResponse r = handle_asset_request(context, "/");
  EXPECT_EQ(r.status, 404);
  EXPECT_TRUE(r.headers.empty());
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

// 1994-11-06 08:49:37 UTC, the date the HTTP texts use as their example.
constexpr std::int64_t kChangedAt = 784111777;

const std::string kScript = "console.log('" + std::string(3000, 'x') + "')";

AppContext caching_context() {
  return generated_context(testing::make_asset_table(
      {{"/index.html", kShell}, {"/assets/index-abc.js", kScript}, {"/favicon.svg", "<svg/>"}}, {}, {},
      {{"/assets/broken-abc.js", "not brotli"}}, kChangedAt));
}

std::string header(const AssetResponse& r, std::string_view name) {
  std::string found;
  int count = 0;
  for (const auto& [n, value] : r.headers) {
    if (n == name) {
      found = value;
      ++count;
    }
  }
  return count == 1 ? found : count == 0 ? "(none)" : "(repeated)";
}

AssetResponse ask(const AppContext& context, std::string_view target, bool brotli = false,
                  std::optional<std::string_view> if_none_match = std::nullopt,
                  std::optional<std::string_view> if_modified_since = std::nullopt,
                  std::string_view page_addition = {}) {
  AssetRequest request;
  request.target = target;
  request.accepts_brotli = brotli;
  request.if_none_match = if_none_match;
  request.if_modified_since = if_modified_since;
  request.page_addition = page_addition;
  return handle_asset_request(context, request);
}

TEST(AssetCaching, HashedFilesAreKeptForGoodAndEverythingElseIsAskedAgain) {
  const AppContext context = caching_context();
  const struct {
    const char* target;
    const char* cache_control;
  } cases[] = {
      {"/assets/index-abc.js", "public, max-age=31536000, immutable"},
      {"/", "no-cache"},
      {"/dashboard", "no-cache"},
      // A route under the hashed folder is still the shell.
      {"/assets/no-such-chunk.js", "no-cache"},
      {"/favicon.svg", "no-cache"},
  };
  for (const auto& c : cases) {
    for (const bool brotli : {false, true}) {
      const AssetResponse r = ask(context, c.target, brotli);
      ASSERT_EQ(r.status, 200) << c.target;
      EXPECT_EQ(header(r, "Cache-Control"), c.cache_control) << c.target;
      EXPECT_EQ(header(r, "Last-Modified"), "Sun, 06 Nov 1994 08:49:37 GMT") << c.target;
      EXPECT_EQ(header(r, "Vary"), "Accept-Encoding") << c.target;
      const std::string tag = header(r, "ETag");
      EXPECT_EQ(tag.size(), brotli ? 21u : 18u) << tag;
      EXPECT_EQ(tag.find_first_not_of("0123456789abcdef", 1), 17u) << tag;
    }
  }
  // Without a known date there is no Last-Modified, and no date can match.
  const AppContext undated = generated_context(testing::make_asset_table({{"/index.html", kShell}}));
  EXPECT_EQ(header(ask(undated, "/"), "Last-Modified"), "(none)");
  EXPECT_EQ(ask(undated, "/", false, std::nullopt, "Sun, 06 Nov 2094 08:49:37 GMT").status, 200);
}

TEST(AssetCaching, BrotliBytesGoOutAsStoredOnlyToAClientThatTakesThem) {
  const AppContext context = caching_context();
  const AssetResponse plain = ask(context, "/assets/index-abc.js", false);
  const AssetResponse encoded = ask(context, "/assets/index-abc.js", true);
  EXPECT_EQ(plain.body, kScript);
  EXPECT_FALSE(plain.brotli);
  EXPECT_EQ(header(plain, "Content-Encoding"), "(none)");
  EXPECT_TRUE(encoded.brotli);
  EXPECT_EQ(header(encoded, "Content-Encoding"), "br");
  EXPECT_EQ(encoded.body, *context.assets.compressed("/assets/index-abc.js"));
  EXPECT_LT(encoded.body.size(), kScript.size() / 10);
  EXPECT_EQ(*brotli_decompress(encoded.body), kScript);
  // Two forms of the file, two tags.
  EXPECT_NE(header(plain, "ETag"), header(encoded, "ETag"));
  EXPECT_EQ(header(encoded, "ETag"), header(plain, "ETag").insert(17, "-br"));

  // Stored bytes that do not decode are absent for either client.
  for (const bool brotli : {false, true}) {
    const AssetResponse r = ask(context, "/assets/broken-abc.js", brotli);
    EXPECT_EQ(r.served_key, "/index.html") << brotli;
  }

  // A page the host adds to is sent decoded, under a tag of its own.
  const AssetResponse page = ask(context, "/", true, std::nullopt, std::nullopt, "<script src=x></script>");
  EXPECT_FALSE(page.brotli);
  EXPECT_EQ(page.body, kShell);
  EXPECT_NE(header(page, "ETag"), header(ask(context, "/"), "ETag"));
  EXPECT_NE(header(page, "ETag"),
            header(ask(context, "/", true, std::nullopt, std::nullopt, "<script src=y></script>"), "ETag"));
}

// A host that sends answers from another thread takes a file's decoded
// bytes shared, one buffer for every answer rather than a copy in each:
// the stored brotli bytes and a page the host adds to go in the body as
// before.
TEST(AssetCaching, DecodedBytesAreSharedWhenAsked) {
  const AppContext context = caching_context();
  auto shared = [&](std::string_view target, bool brotli, std::string_view page_addition = {}) {
    AssetRequest request;
    request.target = target;
    request.accepts_brotli = brotli;
    request.page_addition = page_addition;
    request.share_decoded = true;
    return handle_asset_request(context, request);
  };
  const AssetResponse first = shared("/assets/index-abc.js", false);
  const AssetResponse second = shared("/assets/index-abc.js?v=2", false);
  ASSERT_TRUE(first.shared_body);
  EXPECT_EQ(first.shared_body.get(), second.shared_body.get());
  EXPECT_EQ(*first.shared_body, kScript);
  EXPECT_TRUE(first.body.empty());
  EXPECT_EQ(header(first, "ETag"), header(ask(context, "/assets/index-abc.js"), "ETag"));

  const AssetResponse encoded = shared("/assets/index-abc.js", true);
  EXPECT_FALSE(encoded.shared_body);
  EXPECT_EQ(encoded.body, *context.assets.compressed("/assets/index-abc.js"));
  const AssetResponse page = shared("/", true, "<script src=x></script>");
  EXPECT_FALSE(page.shared_body);
  EXPECT_EQ(page.body, kShell);
  // Stored bytes that do not decode are absent here too.
  EXPECT_EQ(shared("/assets/broken-abc.js", false).served_key, "/index.html");
}

TEST(AssetCaching, AMatchingValidatorAnswersNotModifiedWithoutABody) {
  const AppContext context = caching_context();
  const std::string tag = header(ask(context, "/assets/index-abc.js"), "ETag");
  const std::string br_tag = header(ask(context, "/assets/index-abc.js", true), "ETag");
  const std::string other = "\"0000000000000000\"";
  const struct {
    bool brotli;
    std::optional<std::string> if_none_match;
    std::optional<std::string> if_modified_since;
    int status;
  } cases[] = {
      {false, tag, std::nullopt, 304},
      {true, br_tag, std::nullopt, 304},
      {false, "W/" + tag, std::nullopt, 304},
      {false, other + ", " + tag, std::nullopt, 304},
      {false, "\"a,b\"," + tag, std::nullopt, 304},
      {false, "*", std::nullopt, 304},
      {false, other, std::nullopt, 200},
      // The tag of the other form does not stand for this one.
      {true, tag, std::nullopt, 200},
      {false, br_tag, std::nullopt, 200},
      {false, tag.substr(1, 16), std::nullopt, 200},  // unquoted
      {false, "", std::nullopt, 200},
      {false, "\"" + std::string(5000, '"'), std::nullopt, 200},
      // The date counts only without a tag.
      {false, std::nullopt, "Sun, 06 Nov 1994 08:49:37 GMT", 304},
      {false, std::nullopt, "Mon, 07 Nov 1994 08:49:37 GMT", 304},
      {false, std::nullopt, "Sun, 06 Nov 1994 08:49:36 GMT", 200},
      {false, std::nullopt, "Sunday, 06-Nov-94 08:49:37 GMT", 200},
      {false, std::nullopt, "garbage", 200},
      {false, other, "Mon, 07 Nov 1994 08:49:37 GMT", 200},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> inm, ims;
    if (c.if_none_match) inm = *c.if_none_match;
    if (c.if_modified_since) ims = *c.if_modified_since;
    const AssetResponse r = ask(context, "/assets/index-abc.js", c.brotli, inm, ims);
    const std::string label = c.if_none_match.value_or("-").substr(0, 60) + " / " + c.if_modified_since.value_or("-");
    EXPECT_EQ(r.status, c.status) << label;
    if (r.status == 304) {
      EXPECT_TRUE(r.body.empty()) << label;
      EXPECT_EQ(header(r, "ETag"), c.brotli ? br_tag : tag) << label;
      EXPECT_EQ(header(r, "Cache-Control"), "public, max-age=31536000, immutable") << label;
    } else {
      EXPECT_EQ(c.brotli ? *brotli_decompress(r.body) : r.body, kScript) << label;
    }
  }
  // The shell is validated the same way.
  const std::string shell_tag = header(ask(context, "/"), "ETag");
  EXPECT_EQ(ask(context, "/settings", false, shell_tag).status, 304);
}

TEST(AssetCaching, AcceptEncodingIsReadAsAList) {
  const struct {
    const char* value;
    bool brotli;
  } cases[] = {
      {"gzip, deflate, br, zstd", true},
      {"br", true},
      {"BR", true},
      {" gzip ,br ", true},
      {"br;q=0.5", true},
      {"br;q=1.000", true},
      {"br;q=0.001", true},
      {"*", true},
      {"gzip, *;q=0.1", true},
      {"", false},
      {"gzip, deflate", false},
      {"br;q=0", false},
      {"br;q=0.000", false},
      {"br; Q=0", false},
      {"br;q=0, *", false},
      {"*;q=0", false},
      {"*, br;q=0", false},
      {"brotli", false},
      {"xbr", false},
      {"br;q=abc", false},
      {"br;q=1.5", false},
      {"br;q=0.0001", false},
      {"br;q=", false},
      {",,,;;;", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepts_brotli(c.value), c.brotli) << c.value;
}

TEST(AssetCaching, HttpDatesRoundTripAndRefuseLookAlikes) {
  EXPECT_EQ(http_date(kChangedAt), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(http_date(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  for (const std::int64_t t : {std::int64_t{0}, kChangedAt, std::int64_t{951782400}, std::int64_t{4102444799}}) {
    EXPECT_EQ(parse_http_date(http_date(t)), t) << t;
  }
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 UTC", "Mon, 06 Nov 1994 08:49:37 GMT",
                           "Thu, 29 Feb 2001 00:00:00 GMT", "Sun, 00 Nov 1994 08:49:37 GMT",
                           "Sun, 06 Nox 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                           "Sun, 06 Nov 1994 08:49:37 GMT ", "Sun,  6 Nov 1994 08:49:37 GMT", ""}) {
    EXPECT_FALSE(parse_http_date(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace qb
