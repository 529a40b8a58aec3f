#include <gtest/gtest.h>

#include "shell/asset_request.h"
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
    for (const auto& [name, value] : r.headers) {
      has_csp = has_csp || name == "Content-Security-Policy";
      nosniff = nosniff || (name == "X-Content-Type-Options" && value == "nosniff");
    }
    EXPECT_EQ(has_csp, html) << c.path << ": the policy header goes with HTML documents only";
    EXPECT_TRUE(nosniff) << c.path << ": no answer may be sniffed as another type";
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
