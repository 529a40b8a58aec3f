#include <gtest/gtest.h>

#include "shell/gl_compositing.h"

namespace {

using qb::RendererFacts;
using qb::WebCompositing;

struct CompositingCase {
  const char* what;
  RendererFacts facts;
  WebCompositing expected;
};

TEST(WebCompositingChoice, FollowsTheRendererAndTheOverride) {
  const CompositingCase cases[] = {
      {"no render node at all (a virtual display)", {}, WebCompositing::none},
      {"a GPU", {"", "", "", {"i915"}}, WebCompositing::gl},
      {"a GPU beside a virtual GEM node", {"", "", "", {"vgem", "amdgpu"}}, WebCompositing::gl},
      {"only a virtual GEM node", {"", "", "", {"vgem"}}, WebCompositing::none},
      {"only display-only drivers", {"", "", "", {"QXL", "simpledrm"}}, WebCompositing::none},
      {"an unreadable driver name", {"", "", "", {""}}, WebCompositing::none},
      {"Mesa told to render in software", {"", "true", "", {"i915"}}, WebCompositing::none},
      {"Mesa's switch off", {"", "0", "", {"i915"}}, WebCompositing::gl},
      {"a software gallium driver", {"", "", "llvmpipe", {"radeon"}}, WebCompositing::none},
      {"override on, software only", {"on", "1", "", {}}, WebCompositing::gl},
      {"override 1", {"1", "", "", {}}, WebCompositing::gl},
      {"override off, with a GPU", {"OFF", "", "", {"nvidia-drm"}}, WebCompositing::none},
      {"override 0", {"0", "", "", {"i915"}}, WebCompositing::none},
      {"a meaningless override is ignored", {"maybe", "", "", {"i915"}}, WebCompositing::gl},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qb::choose_web_compositing(c.facts), c.expected) << c.what;
  }
}

}  // namespace
