#pragma once
// Whether the web views composite their pages with GL. With a GPU that is
// cheap; when the only GL is a software renderer (Mesa's llvmpipe), GL
// compositing costs every web process and the app process a pool of
// rasterising threads and their buffers, about half the program's memory
// and most of its idle CPU, for a picture that is the same without it.
#include <string>
#include <vector>

namespace qb {

enum class WebCompositing { gl, none };

// What the choice is made from, read once at start.
struct RendererFacts {
  // QB_GL_COMPOSITING: "1"/"on" or "0"/"off" decide; anything else (or
  // unset) leaves the choice to the machine.
  std::string override_value;
  // Mesa's own switches to its software renderer.
  std::string libgl_always_software;
  std::string gallium_driver;
  // The kernel driver of each GPU render node this process may open
  // ("i915", "amdgpu", "vgem"...).
  std::vector<std::string> render_node_drivers;
};

// GL compositing when a hardware renderer is there to do it, none when GL
// would run in software; the override wins over both.
WebCompositing choose_web_compositing(const RendererFacts& facts);

const char* web_compositing_name(WebCompositing compositing);

}  // namespace qb
