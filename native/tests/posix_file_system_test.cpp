#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "support/scratch_dir.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

struct Seen {
  std::map<std::string, WalkItem> items;  // by path
  std::vector<std::string> order;
};

Seen walk(FileSystem& files, const std::string& root, WalkOptions options = {}) {
  Seen seen;
  files.walk(root, options, [&](const WalkItem& item) {
    seen.items[item.path] = item;
    seen.order.push_back(item.path);
  });
  return seen;
}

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

TEST_F(PosixFileSystemTest, WalkReportsEveryEntryWithDepthAndOwnMetadataWithoutEnteringLinks) {
  const Seen seen = walk(files, root);
  ASSERT_EQ(seen.items.size(), 8u);
  EXPECT_EQ(seen.items.at(root).depth, 0u);
  EXPECT_EQ(seen.items.at(root).metadata.kind, FileKind::Directory);
  EXPECT_EQ(seen.items.at(root + "/a.txt").metadata.length, 5u);
  EXPECT_EQ(seen.items.at(root + "/sub/b.bin").depth, 2u);
  EXPECT_EQ(seen.items.at(root + "/sub/deep/c").depth, 3u);
  EXPECT_EQ(seen.items.at(root + "/link-dir").metadata.kind, FileKind::Link);
  EXPECT_EQ(seen.items.at(root + "/link-file").metadata.kind, FileKind::Link);
  EXPECT_EQ(seen.items.count(root + "/link-dir/precious"), 0u);
  // A folder comes before what it holds.
  const auto pos = [&](const std::string& p) { return std::find(seen.order.begin(), seen.order.end(), p); };
  EXPECT_LT(pos(root + "/sub"), pos(root + "/sub/b.bin"));
}

TEST_F(PosixFileSystemTest, DepthLimits) {
  struct Case {
    size_t min, max;
    size_t count;
  };
  for (const Case c : {Case{0, 0, 1}, Case{1, 1, 4}, Case{0, 1, 5}, Case{2, SIZE_MAX, 3}, Case{3, 3, 1}}) {
    EXPECT_EQ(walk(files, root, {c.min, c.max}).items.size(), c.count) << c.min << ".." << c.max;
  }
}

TEST_F(PosixFileSystemTest, RootThatIsALinkIsFollowed) {
  const Seen seen = walk(files, root + "/link-dir");
  EXPECT_EQ(seen.items.at(root + "/link-dir").metadata.kind, FileKind::Directory);
  EXPECT_EQ(seen.items.at(root + "/link-dir/precious").metadata.length, 7u);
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

TEST_F(PosixFileSystemTest, DeletingALinkRemovesTheLinkAndKeepsItsTarget) {
  EXPECT_TRUE(files.remove_file(root, root + "/link-file").ok());
  EXPECT_TRUE(files.remove_directory(root, root + "/link-dir").ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(root) / "link-file")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(root) / "link-dir")));
  EXPECT_TRUE(fs::exists(outside / "precious"));
}

TEST_F(PosixFileSystemTest, DeletionNeverPassesThroughALinkOnTheWay) {
  // As if a folder had been swapped for a link after the walk listed it.
  auto r = files.remove_file(root, root + "/link-dir/precious");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(fs::exists(outside / "precious"));
}

TEST_F(PosixFileSystemTest, FilesAndFoldersAreRemovedOnlyByTheirOwnCall) {
  EXPECT_FALSE(files.remove_file(root, root + "/sub").ok());
  EXPECT_FALSE(files.remove_directory(root, root + "/sub").ok());  // not empty
  EXPECT_TRUE(files.remove_file(root, root + "/sub/deep/c").ok());
  EXPECT_TRUE(files.remove_directory(root, root + "/sub/deep").ok());
  EXPECT_FALSE(fs::exists(fs::path(root) / "sub" / "deep"));
  // A read-only file goes too.
  ::chmod((fs::path(root) / "a.txt").c_str(), 0444);
  EXPECT_TRUE(files.remove_file(root, root + "/a.txt").ok());
}

TEST_F(PosixFileSystemTest, RefusesPathsOutsideTheRoot) {
  for (const std::string& p : {root, root + "x/a.txt", root + "/../outside/precious", outside.string() + "/precious"}) {
    EXPECT_FALSE(files.remove_file(root, p).ok()) << p;
  }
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
