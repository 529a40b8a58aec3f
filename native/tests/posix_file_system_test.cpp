#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "support/scratch_dir.h"

// What only a POSIX system stages: links to files, errno texts and folders
// without read permission. The cases every file system shares are in
// file_system_contract_test.cpp.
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
