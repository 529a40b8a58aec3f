#include "shell/app_context.h"

#include <utility>

#include "util/product_identity.h"

namespace qb {

namespace {

// The development server that `npm run dev` starts; only development
// builds load from it or may connect to it.
constexpr const char* kDevServerUrl = "http://localhost:1420";

#ifdef QB_DEVELOPMENT_BUILD
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

constexpr Rgba kWindowBackground{13, 13, 13, 255};  // #0D0D0D

WindowDefinition main_window() {
  WindowDefinition w;
  w.label = "main";
  w.url = "/";
  w.title = "Quillbright";
  w.width = 1400;
  w.height = 900;
  w.min_size = WindowSize{1200, 800};
  w.visible = false;  // shown by the splash hand-over or the watchdog
  w.background = kWindowBackground;
  return w;
}

WindowDefinition splash_window() {
  WindowDefinition w;
  w.label = "splash";
  w.url = "/splash";
  w.title = "Quillbright";
  w.width = 500;
  w.height = 350;
  w.min_size = WindowSize{500, 350};
  w.max_size = WindowSize{500, 350};
  w.visible = true;
  w.decorations = false;
  w.resizable = false;
  w.maximizable = false;
  w.minimizable = false;
  w.closable = false;
  w.transparent = true;
  w.always_on_top = true;
  w.skip_taskbar = true;
  w.drag_drop_enabled = true;
  w.background = kWindowBackground;
  return w;
}

}  // namespace

const WindowDefinition* AppContext::window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

std::string content_security_policy(bool development_build) {
  std::string connect = "connect-src 'self'";
  if (development_build) connect += " http://localhost:* ws://localhost:*";
  // The built pages never evaluate text as code, embed plugins, submit
  // forms, set a base address or belong in another page's frame, so each of
  // those is shut rather than left to the default.
  return "default-src 'self' data: blob:; "
         "script-src 'self' 'unsafe-inline'; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; " +
         connect +
         "; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none';";
}

AppContext generated_context(AssetTable assets) {
  AppContext c;
  c.product_name = "Quillbright";
  c.version = "0.1.0";
  c.identifier = QB_APP_IDENTIFIER;
  c.windows = {main_window(), splash_window()};
  c.csp = content_security_policy(kDevelopmentBuild);
  c.dev_url = kDevServerUrl;
  c.frontend_dist = "../dist";
  c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                    "icons/icon.ico"};
  c.package = PackageInfo{"Quillbright", 0, 1, 0, "Quillbright - Premium Windows Optimisation Application",
                          "quillbright"};
  // The window icon comes from the executable's icon resource on Windows;
  // there is none here, so the hosts use their own default.
  c.default_icon = std::nullopt;
  c.permissions = PermissionData{};  // no page may call any facility command
  c.assets = std::move(assets);
  return c;
}

}  // namespace qb
