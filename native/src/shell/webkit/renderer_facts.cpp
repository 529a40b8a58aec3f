#include "shell/webkit/renderer_facts.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qb {

namespace {

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

RendererFacts read_renderer_facts() {
  RendererFacts facts;
  facts.override_value = env_text("QB_GL_COMPOSITING");
  facts.libgl_always_software = env_text("LIBGL_ALWAYS_SOFTWARE");
  facts.gallium_driver = env_text("GALLIUM_DRIVER");

  // The renderer Mesa picks follows the render node's kernel driver; a node
  // this process cannot open (a container, a missing group) is no GPU to it.
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("renderD", 0) != 0) continue;
    if (access(it->path().c_str(), R_OK | W_OK) != 0) continue;
    std::error_code link_ec;
    const auto driver =
        std::filesystem::read_symlink(std::filesystem::path("/sys/class/drm") / name / "device" / "driver", link_ec);
    facts.render_node_drivers.push_back(link_ec ? std::string() : driver.filename().string());
  }
  return facts;
}

}  // namespace qb
