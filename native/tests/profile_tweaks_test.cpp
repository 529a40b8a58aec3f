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
  ProfileApplyCounts one;
  one.applied = 1;
  EXPECT_EQ(to_json_text(record_json(one)),
            R"({"applied":1,"failed":0,"inPlace":0,"leftOut":0,"message":"1 tweak applied, 0 failed","needsAdmin":0,)"
            R"("notTried":0,"success":true,"unknown":0})");
  ProfileApplyCounts failed;
  failed.applied = 2;
  failed.failed = 1;
  const ordered_json reply = record_json(failed);
  EXPECT_EQ(reply["message"], "2 tweaks applied, 1 failed");
  EXPECT_EQ(reply["success"], false);
}

}  // namespace
}  // namespace qb
