#include "shell/gl_compositing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace qb {

namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Kernel drivers that give a render node but no 3D engine: GL on them is
// Mesa's software renderer all the same.
bool software_only_driver(const std::string& driver) {
  static constexpr std::array<std::string_view, 15> kDrivers = {
      "vgem",       "vkms",  "simpledrm", "efidrm", "vesadrm", "ofdrm",  "qxl",    "cirrus",
      "cirrus-qemu", "bochs", "bochs-drm", "hyperv_drm", "udl", "ast", "mgag200"};
  return std::find(kDrivers.begin(), kDrivers.end(), lowered(driver)) != kDrivers.end();
}

// Mesa reads its boolean switches this way.
bool mesa_true(const std::string& value) {
  const std::string v = lowered(value);
  return v == "1" || v == "true" || v == "yes" || v == "y";
}

}  // namespace

WebCompositing choose_web_compositing(const RendererFacts& facts) {
  const std::string forced = lowered(facts.override_value);
  if (forced == "1" || forced == "on") return WebCompositing::gl;
  if (forced == "0" || forced == "off") return WebCompositing::none;

  if (mesa_true(facts.libgl_always_software)) return WebCompositing::none;
  const std::string gallium = lowered(facts.gallium_driver);
  if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swrast") return WebCompositing::none;

  const bool hardware = std::any_of(facts.render_node_drivers.begin(), facts.render_node_drivers.end(),
                                    [](const std::string& d) { return !d.empty() && !software_only_driver(d); });
  return hardware ? WebCompositing::gl : WebCompositing::none;
}

const char* web_compositing_name(WebCompositing compositing) {
  return compositing == WebCompositing::gl ? "gl" : "none";
}

}  // namespace qb
