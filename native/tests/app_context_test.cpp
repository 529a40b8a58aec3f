#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/app_context.h"
#include "support/asset_fixture.h"
#include "util/product_identity.h"

namespace qb {
namespace {

TEST(AppContext, IdentityAndWindowOrder) {
  const AppContext c = generated_context(AssetTable{});
  EXPECT_EQ(c.product_name, "Quillbright");
  EXPECT_EQ(c.version, "0.1.0");
  EXPECT_EQ(c.identifier, "com.quillbright.desktop");
  ASSERT_EQ(c.windows.size(), 2u);
  EXPECT_EQ(c.windows[0].label, "main");
  EXPECT_EQ(c.windows[1].label, "splash");
  EXPECT_EQ(c.window("splash"), &c.windows[1]);
  EXPECT_EQ(c.window("other"), nullptr);
  EXPECT_EQ(c.package.name, "Quillbright");
  EXPECT_EQ(c.package.version_minor, 1);
}

// The installer names the data folder from the product file; the program
// must use the same folder, or an upgrade would leave the user's data behind.
TEST(AppContext, IdentifierIsTheProductFiles) {
  std::ifstream product(QB_TEST_DATA_DIR "/../../resources/product.env");
  ASSERT_TRUE(product) << "native/resources/product.env not found";
  std::string line;
  std::string identifier;
  while (std::getline(product, line)) {
    if (line.rfind("IDENTIFIER=", 0) == 0) identifier = line.substr(11);
  }
  EXPECT_EQ(identifier, QB_APP_IDENTIFIER);
}

TEST(AppContext, WindowDefinitions) {
  const AppContext c = generated_context(AssetTable{});
  const WindowDefinition& main = *c.window("main");
  const WindowDefinition& splash = *c.window("splash");

  struct Row {
    const char* setting;
    bool main_value;
    bool splash_value;
    bool WindowDefinition::*field;
  };
  const Row rows[] = {
      {"visible", false, true, &WindowDefinition::visible},
      {"decorations", true, false, &WindowDefinition::decorations},
      {"resizable", true, false, &WindowDefinition::resizable},
      {"maximizable", true, false, &WindowDefinition::maximizable},
      {"minimizable", true, false, &WindowDefinition::minimizable},
      {"closable", true, false, &WindowDefinition::closable},
      {"transparent", false, true, &WindowDefinition::transparent},
      {"always_on_top", false, true, &WindowDefinition::always_on_top},
      {"skip_taskbar", false, true, &WindowDefinition::skip_taskbar},
      {"center", true, true, &WindowDefinition::center},
      {"dark_theme", true, true, &WindowDefinition::dark_theme},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(main.*r.field, r.main_value) << "main " << r.setting;
    EXPECT_EQ(splash.*r.field, r.splash_value) << "splash " << r.setting;
  }

  EXPECT_EQ(main.url, "/");
  EXPECT_EQ(splash.url, "/splash");
  EXPECT_EQ(main.title, "Quillbright");
  EXPECT_EQ(splash.title, "Quillbright");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1400, 900));
  ASSERT_TRUE(main.min_size);
  EXPECT_EQ(std::make_pair(main.min_size->width, main.min_size->height), std::make_pair(1200, 800));
  EXPECT_FALSE(main.max_size);
  EXPECT_EQ(std::make_pair(splash.width, splash.height), std::make_pair(500, 350));
  ASSERT_TRUE(splash.min_size && splash.max_size);
  EXPECT_EQ(std::make_pair(splash.max_size->width, splash.max_size->height), std::make_pair(500, 350));
  EXPECT_EQ(std::make_pair(splash.min_size->width, splash.min_size->height), std::make_pair(500, 350));
  for (const auto* w : {&main, &splash}) {
    EXPECT_EQ(w->background.r, 13);
    EXPECT_EQ(w->background.g, 13);
    EXPECT_EQ(w->background.b, 13);
    EXPECT_EQ(w->background.a, 255);
  }
}

TEST(AppContext, ReleasePolicyAllowsNoDevelopmentServer) {
  EXPECT_EQ(content_security_policy(false),
            "default-src 'self' data: blob:; script-src 'self' 'unsafe-inline'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none';");
  EXPECT_EQ(content_security_policy(true),
            "default-src 'self' data: blob:; script-src 'self' 'unsafe-inline'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self' http://localhost:* ws://localhost:*; object-src 'none'; base-uri 'none'; "
            "form-action 'none'; frame-ancestors 'none';");
  // This test binary is a release-style build.
  EXPECT_EQ(generated_context(AssetTable{}).csp, content_security_policy(false));
}

TEST(AppContext, GrantsNoFacilityAndOwnsTheAssets) {
  const AppContext c = generated_context(testing::make_asset_table({{"/index.html", "shell"}}));
  EXPECT_TRUE(c.permissions.allowed.empty());
  EXPECT_TRUE(c.permissions.denied.empty());
  EXPECT_EQ(c.assets.get("/index.html"), std::optional<std::string>("shell"));
}

}  // namespace
}  // namespace qb
