#pragma once
// Reads, without loading any GL, what decides how the web views composite:
// the override and Mesa's switches from the environment, and the kernel
// driver behind each GPU render node this process may open.
#include "shell/gl_compositing.h"

namespace qb {

RendererFacts read_renderer_facts();

}  // namespace qb
