#include <gtest/gtest.h>

#include "shell/desktop_origin.h"

namespace {

struct UrlCase {
  const char* url;
  bool own_origin;
  bool navigable;
};

const UrlCase kUrls[] = {
    {"quillbright://localhost/", true, true},
    {"quillbright://localhost", true, true},
    {"quillbright://localhost/splash", true, true},
    {"quillbright://localhost?x=1", true, true},
    {"quillbright://localhost#top", true, true},
    {"QuillBright://LOCALHOST/dashboard", true, true},
    // Look-alikes of the own origin.
    {"quillbright://localhost.example.com/", false, false},
    {"quillbright://localhost:8080/", false, false},
    {"quillbright://user@localhost/", false, false},
    {"quillbright://other/", false, false},
    {"quillbrightx://localhost/", false, false},
    {"http://localhost/", false, false},
    {"https://fonts.example.com/css2", false, false},
    {"file:///etc/passwd", false, false},
    {"data:text/html,<script>1</script>", false, false},
    {"javascript:alert(1)", false, false},
    {"", false, false},
    // Documents that take their creator's origin.
    {"about:blank", false, true},
    {"about:srcdoc", false, true},
    {"blob:quillbright://localhost/6f1c2f9e-0000-4000-8000-000000000000", false, true},
    {"blob:https://example.com/6f1c2f9e-0000-4000-8000-000000000000", false, false},
    {"blob:", false, false},
};

TEST(DesktopOrigin, TellsTheOwnOriginFromEverythingElse) {
  for (const auto& c : kUrls) {
    EXPECT_EQ(qb::is_app_origin_url(c.url), c.own_origin) << c.url;
    EXPECT_EQ(qb::is_navigation_allowed(c.url), c.navigable) << c.url;
  }
}

TEST(DesktopOrigin, PageUrlsStayInTheOwnOrigin) {
  EXPECT_EQ(qb::app_page_url("/"), "quillbright://localhost/");
  EXPECT_EQ(qb::app_page_url("/splash"), "quillbright://localhost/splash");
  EXPECT_EQ(qb::app_page_url("splash"), "quillbright://localhost/splash");
  EXPECT_TRUE(qb::is_app_origin_url(qb::app_page_url("/splash")));
}

TEST(DesktopOrigin, RequestTargetIsWhatFollowsTheOrigin) {
  EXPECT_EQ(qb::app_request_target("quillbright://localhost/assets/index-1a2b3c4d.js"), "/assets/index-1a2b3c4d.js");
  EXPECT_EQ(qb::app_request_target("quillbright://localhost/index.html?v=2#x"), "/index.html?v=2#x");
  EXPECT_EQ(qb::app_request_target("quillbright://localhost"), "/");
  EXPECT_EQ(qb::app_request_target("quillbright://localhost?q"), "/?q");
  EXPECT_EQ(qb::app_request_target("quillbright://elsewhere/index.html"), "");
}

}  // namespace

namespace {

TEST(DesktopOrigin, TheWebView2OriginIsAPlainHttpHostOfItsOwn) {
  const qb::AppOrigin& o = qb::kWebView2AppOrigin;
  const UrlCase cases[] = {
      {"http://quillbright.localhost/", true, true},
      {"http://quillbright.localhost", true, true},
      {"HTTP://Quillbright.Localhost/splash?x=1#y", true, true},
      {"https://quillbright.localhost/", false, false},
      {"http://quillbright.localhost:80/", false, false},
      {"http://quillbright.localhost.example.com/", false, false},
      {"http://user@quillbright.localhost/", false, false},
      {"http://localhost/", false, false},
      {"quillbright://localhost/", false, false},
      {"blob:http://quillbright.localhost/6f1c2f9e-0000-4000-8000-000000000000", false, true},
      {"blob:quillbright://localhost/6f1c2f9e-0000-4000-8000-000000000000", false, false},
      {"about:blank", false, true},
      {"data:text/html,x", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qb::is_app_origin_url(c.url, o), c.own_origin) << c.url;
    EXPECT_EQ(qb::is_navigation_allowed(c.url, o), c.navigable) << c.url;
  }
  EXPECT_EQ(qb::app_page_url("/splash", o), "http://quillbright.localhost/splash");
  EXPECT_EQ(qb::app_request_target("http://quillbright.localhost/assets/a.js?v=1", o), "/assets/a.js?v=1");
  EXPECT_EQ(qb::app_request_target("http://quillbright.localhost", o), "/");
  EXPECT_EQ(qb::app_request_target("quillbright://localhost/index.html", o), "");
}

}  // namespace
