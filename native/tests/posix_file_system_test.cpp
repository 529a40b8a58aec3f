#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "support/scratch_dir.h"
#include "support/walked_tree.h"

// What only a POSIX system stages: links to files, errno texts and folders
// without read permission. The cases every file system shares are in
// file_system_contract_test.cpp.
namespace qb {
namespace {

namespace fs = std::filesystem;

using test::Seen;
using test::walk;
using test::write_file;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = (dir.path() / "root").string();
    outside = dir.path() / "outside";
    write_file(fs::path(root) / "a.txt", "12345");
    write_file(fs::path(root) / "sub" / "b.bin", std::string(1000, 'x'));
    write_file(fs::path(root) / "sub" / "deep" / "c", "");
    write_file(outside / "precious", "keep me");
    fs::create_directory_symlink(outside, fs::path(root) / "link-dir");
    fs::create_symlink(outside / "precious", fs::path(root) / "link-file");
  }
  test::ScratchDir dir;
  std::string root;
  fs::path outside;
  PosixFileSystem files;
};

// The cleanup empties folders a user can name; a link anywhere on the way
// to one would lead the walk, and the deletions, somewhere else.
TEST_F(PosixFileSystemTest, ALinkOnTheWayToTheRootIsNotFollowed) {
  const Seen itself = walk(files, root + "/link-dir");
  ASSERT_EQ(itself.items.size(), 1u);
  EXPECT_EQ(itself.items.at(root + "/link-dir").metadata.kind, FileKind::Link);

  write_file(outside / "inner" / "file", "keep me too");
  const std::string behind = root + "/link-dir/inner";
  const Seen seen = walk(files, behind);
  ASSERT_EQ(seen.items.size(), 1u);
  EXPECT_TRUE(seen.items.at(behind).is_error());
  int visited = 0;
  files.walk_contents_first(behind, [&](const WalkItem& item, WalkedEntry& entry) {
    ++visited;
    EXPECT_TRUE(item.is_error());
    EXPECT_FALSE(entry.remove_file().ok());
  });
  EXPECT_EQ(visited, 1);
  EXPECT_FALSE(files.remove_file(behind, behind + "/file").ok());
  EXPECT_TRUE(fs::exists(outside / "inner" / "file"));
}

TEST_F(PosixFileSystemTest, ContentsFirstVisitsAFolderAfterWhatItHoldsAndActsInPlace) {
  std::vector<std::string> order;
  files.walk_contents_first(root, [&](const WalkItem& item, WalkedEntry& entry) {
    ASSERT_FALSE(item.is_error()) << item.path << ": " << item.error;
    order.push_back(item.path);
    if (item.path == root + "/sub/deep/c") {
      EXPECT_EQ(entry.target_metadata()->kind, FileKind::File);
      EXPECT_TRUE(entry.remove_file().ok());
    }
    if (item.path == root + "/sub/deep") {
      EXPECT_TRUE(entry.list_target()->empty());
      EXPECT_TRUE(entry.remove_directory().ok());
    }
    if (item.path == root + "/link-dir") {
      EXPECT_EQ(entry.target_metadata()->kind, FileKind::Directory);
      EXPECT_EQ(*entry.list_target(), std::vector<std::string>{"precious"});
    }
  });
  ASSERT_EQ(order.size(), 7u);  // everything but the root
  EXPECT_EQ(std::count(order.begin(), order.end(), root), 0);
  const auto pos = [&](const std::string& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
  EXPECT_LT(pos(root + "/sub/deep/c"), pos(root + "/sub/deep"));
  EXPECT_LT(pos(root + "/sub/deep"), pos(root + "/sub"));
  EXPECT_LT(pos(root + "/sub/b.bin"), pos(root + "/sub"));
  EXPECT_FALSE(fs::exists(fs::path(root) / "sub" / "deep"));
  EXPECT_TRUE(fs::exists(outside / "precious"));
}

TEST_F(PosixFileSystemTest, MissingRootIsOneErrorItem) {
  const Seen seen = walk(files, root + "/nope");
  ASSERT_EQ(seen.items.size(), 1u);
  EXPECT_EQ(seen.items.begin()->second.error, "No such file or directory (os error 2)");
  EXPECT_TRUE(walk(files, root + "/nope", {1, SIZE_MAX}).items.empty());
}

TEST_F(PosixFileSystemTest, UnreadableFolderIsAnErrorItemAndTheWalkGoesOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::create_directory(fs::path(root) / "locked");
  ::chmod((fs::path(root) / "locked").c_str(), 0);
  const Seen seen = walk(files, root);
  ::chmod((fs::path(root) / "locked").c_str(), 0755);
  size_t errors = 0;
  for (const auto& [path, item] : seen.items) errors += item.is_error();
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(seen.items.count(root + "/sub/deep/c"), 1u);
}

TEST_F(PosixFileSystemTest, AFileLinkIsALinkAndGoesAsOne) {
  const Seen seen = walk(files, root);
  EXPECT_EQ(seen.items.at(root + "/link-file").metadata.kind, FileKind::Link);
  EXPECT_TRUE(files.remove_file(root, root + "/link-file").ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(root) / "link-file")));
  EXPECT_TRUE(fs::exists(outside / "precious"));
}

TEST_F(PosixFileSystemTest, MetadataFollowsLinksWhenAsked) {
  EXPECT_EQ(files.metadata(root + "/link-file")->kind, FileKind::File);
  EXPECT_EQ(files.link_metadata(root + "/link-file")->kind, FileKind::Link);
  EXPECT_EQ(files.metadata(root + "/nope").error_text(), "No such file or directory (os error 2)");
  auto names = files.list_directory(root + "/sub");
  ASSERT_TRUE(names.ok());
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"b.bin", "deep"}));
}

}  // namespace
}  // namespace qb
