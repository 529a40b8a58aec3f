// The file system's contract (platform/file_system.h) and the cleanup's
// folder emptying over it, held against the file system of the system the
// tests run on: POSIX on Linux, Win32 on Windows, where the folder link is a
// junction. The cases that only one system can stage stay in that
// implementation's own test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "platform/windows_error.h"
#include "support/native_platform.h"
#include "support/scratch_dir.h"
#include "support/walked_tree.h"
#include "system/directory_cleaner.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

using test::Seen;
using test::walk;
using test::write_file;

// A walk item carries only its text; the code is read from the end it
// ends with on both systems.
bool names_not_found(const std::string& text) {
  return text.ends_with(" (os error 2)") || text.ends_with(" (os error 3)");
}

// root/a.txt (5 bytes), root/sub/b.bin (1000), root/sub/deep/c (0), and
// root/link-dir, a link to the folder outside/ holding "precious".
class FileSystemContract : public ::testing::Test {
 protected:
  void SetUp() override {
    root_path = dir / "root";
    outside = dir / "outside";
    write_file(root_path / "a.txt", "12345");
    write_file(root_path / "sub" / "b.bin", std::string(1000, 'x'));
    write_file(root_path / "sub" / "deep" / "c", "");
    write_file(outside / "precious", "keep me");
    test::make_folder_link(root_path / "link-dir", outside);
    root = test::native_path(root_path);
  }
  std::string at(const fs::path& below) const { return test::native_path(root_path / below); }
  bool precious_kept() const {
    std::ifstream in(outside / "precious", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == "keep me";
  }

  test::ScratchDir dir;
  fs::path root_path, outside;
  std::string root;
  std::unique_ptr<FileSystem> files = test::native_file_system();
};

TEST_F(FileSystemContract, WalkReportsEveryEntryWithDepthAndOwnMetadataWithoutEnteringLinks) {
  const Seen seen = walk(*files, root);
  ASSERT_EQ(seen.items.size(), 7u);
  EXPECT_EQ(seen.items.at(root).depth, 0u);
  EXPECT_EQ(seen.items.at(root).metadata.kind, FileKind::Directory);
  EXPECT_EQ(seen.items.at(at("a.txt")).metadata.length, 5u);
  EXPECT_EQ(seen.items.at(at("a.txt")).metadata.kind, FileKind::File);
  EXPECT_EQ(seen.items.at(at(fs::path("sub") / "b.bin")).depth, 2u);
  EXPECT_EQ(seen.items.at(at(fs::path("sub") / "deep" / "c")).depth, 3u);
  EXPECT_EQ(seen.items.at(at("link-dir")).metadata.kind, FileKind::Link);
  EXPECT_EQ(seen.items.count(at(fs::path("link-dir") / "precious")), 0u);
  // A folder comes before what it holds.
  const auto pos = [&](const std::string& p) { return std::find(seen.order.begin(), seen.order.end(), p); };
  EXPECT_LT(pos(at("sub")), pos(at(fs::path("sub") / "b.bin")));
}

TEST_F(FileSystemContract, DepthLimits) {
  struct Case {
    size_t min, max;
    size_t count;
  };
  for (const Case c : {Case{0, 0, 1}, Case{1, 1, 3}, Case{0, 1, 4}, Case{2, SIZE_MAX, 3}, Case{3, 3, 1}}) {
    EXPECT_EQ(walk(*files, root, {c.min, c.max}).items.size(), c.count) << c.min << ".." << c.max;
  }
}

// A folder handed to the cleanup may itself be a link a user put there.
TEST_F(FileSystemContract, RootThatIsALinkIsNotEntered) {
  const Seen seen = walk(*files, at("link-dir"));
  ASSERT_EQ(seen.items.size(), 1u);
  EXPECT_EQ(seen.items.at(at("link-dir")).metadata.kind, FileKind::Link);
}

TEST_F(FileSystemContract, MissingRootIsOneErrorItem) {
  const Seen seen = walk(*files, at("nope"));
  ASSERT_EQ(seen.items.size(), 1u);
  EXPECT_TRUE(names_not_found(seen.items.begin()->second.error)) << seen.items.begin()->second.error;
  EXPECT_TRUE(walk(*files, at("nope"), {1, SIZE_MAX}).items.empty());
}

TEST_F(FileSystemContract, DeletingALinkRemovesTheLinkAndKeepsItsTarget) {
  auto removed = files->remove_directory(root, at("link-dir"));
  if (test::folder_links_are_removable()) {
    ASSERT_TRUE(removed.ok()) << removed.error_text();
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_path / "link-dir")));
  } else {
    EXPECT_EQ(removed.error().kind, ErrorKind::NotEmpty) << removed.error_text();
  }
  EXPECT_TRUE(precious_kept());
}

TEST_F(FileSystemContract, DeletionNeverPassesThroughALinkOnTheWay) {
  // As if a folder had been swapped for a link after the walk listed it.
  EXPECT_FALSE(files->remove_file(root, at(fs::path("link-dir") / "precious")).ok());
  EXPECT_TRUE(precious_kept());
}

TEST_F(FileSystemContract, FilesAndFoldersAreRemovedOnlyByTheirOwnCall) {
  EXPECT_FALSE(files->remove_file(root, at("sub")).ok());
  EXPECT_FALSE(files->remove_directory(root, at("sub")).ok());  // not empty
  EXPECT_TRUE(files->remove_file(root, at(fs::path("sub") / "deep" / "c")).ok());
  EXPECT_TRUE(files->remove_directory(root, at(fs::path("sub") / "deep")).ok());
  EXPECT_FALSE(fs::exists(root_path / "sub" / "deep"));
  // A read-only file goes too.
  fs::permissions(root_path / "a.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_TRUE(files->remove_file(root, at("a.txt")).ok());
  EXPECT_FALSE(fs::exists(root_path / "a.txt"));
}

TEST_F(FileSystemContract, RefusesPathsOutsideTheRoot) {
  const fs::path parent_step = fs::path("..") / "outside" / "precious";
  for (const std::string& p : {root, root + "x", at(parent_step), test::native_path(outside / "precious")}) {
    EXPECT_FALSE(files->remove_file(root, p).ok()) << p;
  }
  EXPECT_TRUE(precious_kept());
}

TEST_F(FileSystemContract, MetadataFollowsLinksWhenAsked) {
  EXPECT_EQ(files->metadata(at("link-dir"))->kind, FileKind::Directory);
  EXPECT_EQ(files->link_metadata(at("link-dir"))->kind, FileKind::Link);
  auto missing = files->metadata(at("nope"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound) << missing.error_text();
  auto names = files->list_directory(at("sub"));
  ASSERT_TRUE(names.ok());
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"b.bin", "deep"}));
}

// The disk cleanup empties a folder with a link inside: everything else of
// the folder goes, and what the link points at stays (a link to a folder
// that is not empty stays too, as an empty folder would not).
TEST_F(FileSystemContract, CleaningAFolderWithALinkInsideLeavesTheLinksTargetUntouched) {
  const auto cleaned = clean_directories(*files, {root});
  EXPECT_EQ(cleaned.files, 3u);  // a.txt, b.bin, c
  EXPECT_EQ(cleaned.bytes, 1005u);
  auto left = files->list_directory(root);
  ASSERT_TRUE(left.ok());
  EXPECT_EQ(*left, std::vector<std::string>{"link-dir"});
  EXPECT_TRUE(precious_kept());
  EXPECT_EQ(directory_size(*files, test::native_path(outside)), 7u);
}

}  // namespace
}  // namespace qb
