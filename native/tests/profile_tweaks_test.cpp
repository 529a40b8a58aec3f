#include <gtest/gtest.h>

#include "tweaks/profile_tweaks.h"

namespace qb {
namespace {

TEST(ProfileTweakIds, StoredCompactlyWithOrderAndDuplicates) {
  EXPECT_EQ(tweak_ids_text({}), "[]");
  EXPECT_EQ(tweak_ids_text({"game-mode", "nope", "game-mode"}), R"(["game-mode","nope","game-mode"])");
}

TEST(ProfileTweakIds, AnythingButAnArrayOfStringsReadsAsEmpty) {
  using Ids = std::vector<std::string>;
  EXPECT_EQ(parse_tweak_ids(R"(["a","b","a"])"), (Ids{"a", "b", "a"}));
  EXPECT_EQ(parse_tweak_ids("[]"), Ids{});
  for (const char* text : {"", "not json", "{}", R"("game-mode")", "[1]", R"(["a",null])",
                           R"(["a",["b"]])", "[", "null"}) {
    EXPECT_EQ(parse_tweak_ids(text), Ids{}) << text;
  }
}

TEST(ProfileApplyReply, CountsAndWording) {
  const ordered_json one = record_json(ProfileApplyCounts{.applied = 1, .failed = 0});
  EXPECT_EQ(to_json_text(one), R"({"applied":1,"failed":0,"message":"1 tweaks applied, 0 failed","success":true})");
  const ordered_json failed = record_json(ProfileApplyCounts{.applied = 2, .failed = 1});
  EXPECT_EQ(failed["message"], "2 tweaks applied, 1 failed");
  EXPECT_EQ(failed["success"], false);
}

}  // namespace
}  // namespace qb
