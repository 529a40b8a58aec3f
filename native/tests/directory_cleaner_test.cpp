#include "system/directory_cleaner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/windows_error.h"
#include "support/fault_injecting_file_system.h"
#include "support/sandbox_files.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::exists;
using test::make_folder;
using test::make_link;
using test::kUserTempDir;
using test::SimTestMachine;
using test::write_file;


class DirectoryCleanerTest : public ::testing::Test {
 protected:
  FileSystem& fs() { return *sim.machine().files; }
  SimTestMachine sim;
};

TEST_F(DirectoryCleanerTest, SizeCountsFilesButNeitherFoldersNorLinks) {
  write_file(fs(), std::string(kUserTempDir) + "\\a.tmp", 100);
  write_file(fs(), std::string(kUserTempDir) + "\\sub\\deeper\\b.log", 250);
  write_file(fs(), "C:\\Outside\\big.bin", 5000);
  make_link(fs(), std::string(kUserTempDir) + "\\big-link", "C:\\Outside\\big.bin");
  make_link(fs(), std::string(kUserTempDir) + "\\outside-link", "C:\\Outside");
  EXPECT_EQ(directory_size(fs(), kUserTempDir), 350u);
  EXPECT_EQ(directory_size(fs(), "C:\\Missing"), 0u);
}

TEST_F(DirectoryCleanerTest, EmptiesTheTreeDeepestFirstAndKeepsTheFolder) {
  write_file(fs(), std::string(kUserTempDir) + "\\a.tmp", 100);
  write_file(fs(), std::string(kUserTempDir) + "\\sub\\deeper\\b.log", 250);
  make_folder(fs(), std::string(kUserTempDir) + "\\empty\\tree\\of\\folders");
  const CleanedCount done = clean_directories(fs(), {kUserTempDir, "C:\\Missing"});
  EXPECT_EQ(done.files, 2u);
  EXPECT_EQ(done.bytes, 350u);
  EXPECT_TRUE(exists(fs(), kUserTempDir));
  auto left = fs().list_directory(kUserTempDir);
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty());
}

TEST_F(DirectoryCleanerTest, ALinkInsideIsRemovedAsALinkAndItsTargetSurvives) {
  write_file(fs(), "C:\\Keep\\precious.doc", 700);
  write_file(fs(), "C:\\Keep\\folder\\inside.doc", 300);
  make_link(fs(), std::string(kUserTempDir) + "\\file-link", "C:\\Keep\\precious.doc");
  make_link(fs(), std::string(kUserTempDir) + "\\sub\\folder-link", "C:\\Keep\\folder");
  write_file(fs(), std::string(kUserTempDir) + "\\junk.tmp", 40);

  const CleanedCount done = clean_directories(fs(), {kUserTempDir});
  EXPECT_FALSE(exists(fs(), std::string(kUserTempDir) + "\\file-link"));
  EXPECT_FALSE(exists(fs(), std::string(kUserTempDir) + "\\junk.tmp"));
  EXPECT_TRUE(exists(fs(), "C:\\Keep\\precious.doc"));
  EXPECT_TRUE(exists(fs(), "C:\\Keep\\folder\\inside.doc"));
  EXPECT_EQ(fs().metadata("C:\\Keep\\precious.doc")->length, 700u);
  EXPECT_EQ(done.files, 2u);  // the junk file and the file link
  EXPECT_EQ(done.bytes, 40u);
}

// Looks at every call the cleaner makes of the file system.
class CountingFileSystem : public FileSystem {
 public:
  explicit CountingFileSystem(FileSystem& target) : target_(target) {}
  int walks = 0, metadata_calls = 0, listings = 0, entry_lookups = 0;

  void walk(const std::string& root, const WalkOptions& options,
            const std::function<void(const WalkItem&)>& visit) override {
    ++walks;
    target_.walk(root, options, visit);
  }
  void walk_contents_first(const std::string& root,
                           const std::function<void(const WalkItem&, WalkedEntry&)>& visit) override {
    ++walks;
    target_.walk_contents_first(root, [&](const WalkItem& item, WalkedEntry& entry) {
      Counted counted(entry, *this);
      visit(item, counted);
    });
  }
  Result<FileMetadata> metadata(const std::string& path) override {
    ++metadata_calls;
    return target_.metadata(path);
  }
  Result<FileMetadata> link_metadata(const std::string& path) override {
    ++metadata_calls;
    return target_.link_metadata(path);
  }
  Result<std::vector<std::string>> list_directory(const std::string& path) override {
    ++listings;
    return target_.list_directory(path);
  }
  Result<void> remove_file(const std::string& root, const std::string& path) override {
    return target_.remove_file(root, path);
  }
  Result<void> remove_directory(const std::string& root, const std::string& path) override {
    return target_.remove_directory(root, path);
  }
  std::filesystem::path host_path(const std::string& path) override { return target_.host_path(path); }

 private:
  class Counted : public WalkedEntry {
   public:
    Counted(WalkedEntry& entry, CountingFileSystem& fs) : entry_(entry), fs_(fs) {}
    Result<FileMetadata> target_metadata() override {
      ++fs_.entry_lookups;
      return entry_.target_metadata();
    }
    Result<std::vector<std::string>> list_target() override {
      ++fs_.entry_lookups;
      return entry_.list_target();
    }
    Result<void> remove_file() override { return entry_.remove_file(); }
    Result<void> remove_directory() override { return entry_.remove_directory(); }

   private:
    WalkedEntry& entry_;
    CountingFileSystem& fs_;
  };
  FileSystem& target_;
};

// The bytes freed are summed from the entries the one walk read, and equal
// what was measured before the cleaning, whatever links sit in the tree:
// links are removed or kept but never counted, and only links are looked
// through.
TEST_F(DirectoryCleanerTest, OneWalkFreesExactlyTheMeasuredBytesWithLinksPresent) {
  const std::string t = kUserTempDir;
  write_file(fs(), "C:\\Keep\\precious.doc", 7000);
  write_file(fs(), "C:\\Keep\\full\\inside.doc", 3000);
  make_folder(fs(), "C:\\Keep\\empty");
  uint64_t expected = 0;
  int files = 0;
  for (int i = 0; i < 40; ++i) {
    const uint64_t length = static_cast<uint64_t>(i) * 37 + (i % 3 == 0 ? 0 : 4096);
    write_file(fs(), t + "\\d" + std::to_string(i % 5) + "\\e" + std::to_string(i % 2) + "\\f" + std::to_string(i) + ".tmp",
               length);
    expected += length;
    ++files;
  }
  make_link(fs(), t + "\\to-file", "C:\\Keep\\precious.doc");
  make_link(fs(), t + "\\d1\\to-full-folder", "C:\\Keep\\full");
  make_link(fs(), t + "\\d2\\e0\\to-empty-folder", "C:\\Keep\\empty");
  make_link(fs(), t + "\\d3\\dangling", "C:\\Keep\\gone.doc");
  const int links = 4;

  ASSERT_EQ(directory_size(fs(), kUserTempDir), expected);
  CountingFileSystem counting(fs());
  const CleanedCount done = clean_directories(counting, {kUserTempDir});
  EXPECT_EQ(done.bytes, expected);
  EXPECT_EQ(done.files, static_cast<uint32_t>(files + 1));  // and the link to a file
  EXPECT_EQ(counting.walks, 1);
  EXPECT_EQ(counting.listings, 0);
  EXPECT_LE(counting.metadata_calls, 1);  // the folder itself, once
  // One look through each link; the link to a folder also lists it.
  EXPECT_EQ(counting.entry_lookups, links + 2);

  EXPECT_EQ(fs().metadata("C:\\Keep\\precious.doc")->length, 7000u);
  EXPECT_EQ(directory_size(fs(), "C:\\Keep"), 10000u);
  EXPECT_TRUE(exists(fs(), "C:\\Keep\\empty"));
  // What stays: the link to a folder with something in it, the dangling
  // link, and the folders that hold them.
  EXPECT_EQ(directory_size(fs(), kUserTempDir), 0u);
  EXPECT_TRUE(exists(fs(), t + "\\d1\\to-full-folder"));
  EXPECT_FALSE(exists(fs(), t + "\\d2"));
  EXPECT_FALSE(exists(fs(), t + "\\to-file"));
}

// Each entry is deleted where the walk stands instead of being looked up
// again by its full path, which took time growing with the cube of the depth
// and could not reach entries whose path is longer than the system allows.
TEST_F(DirectoryCleanerTest, EmptiesATreeDeeperThanTheLongestPath) {
  // Built one folder at a time: no path names the deepest ones whole.
  make_folder(fs(), kUserTempDir);
  int dir = ::open(fs().host_path(kUserTempDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  const std::string name(200, 'd');
  std::string deepest = kUserTempDir;
  for (int level = 0; level < 30; ++level) {
    ASSERT_EQ(::mkdirat(dir, name.c_str(), 0755), 0);
    const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    ASSERT_GE(dir = next, 0);
    deepest += "\\" + name;
    if (level % 10 == 9) {
      const int file = ::openat(dir, "file.tmp", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(file, 0);
      ASSERT_EQ(::write(file, "0123456789", 10), 10);
      ::close(file);
    }
  }
  ::close(dir);
  ASSERT_GT(fs().host_path(deepest).string().size(), 4096u);
  const CleanedCount done = clean_directories(fs(), {kUserTempDir});
  EXPECT_EQ(done.files, 3u);
  EXPECT_EQ(done.bytes, 30u);
  auto left = fs().list_directory(kUserTempDir);
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left->empty());
}

TEST_F(DirectoryCleanerTest, AFileThatCannotBeDeletedStaysAndIsNotCounted) {
  auto faulty = std::make_shared<test::FaultInjectingFileSystem>(sim.machine().files);
  const std::string held = std::string(kUserTempDir) + "\\sub\\held-open.log";
  write_file(fs(), held, 900);
  write_file(fs(), std::string(kUserTempDir) + "\\sub\\free.log", 60);
  faulty->fail_removal(held, windows_error(win_error::kSharingViolation));

  const std::string locked = std::string(kUserTempDir) + "\\sub\\deep\\locked.bin";
  write_file(fs(), locked, 40);
  faulty->fail_removal(locked, windows_error(win_error::kAccessDenied));
  const std::string gone = std::string(kUserTempDir) + "\\raced.tmp";
  write_file(fs(), gone, 5);
  faulty->fail_removal(gone, windows_error(win_error::kFileNotFound));

  const CleanedCount done = clean_directories(*faulty, {kUserTempDir});
  EXPECT_EQ(done.files, 1u);
  EXPECT_EQ(done.bytes, 60u);
  EXPECT_TRUE(exists(fs(), held));
  EXPECT_FALSE(exists(fs(), std::string(kUserTempDir) + "\\sub\\free.log"));
  // The folders that stay around them are not counted again, and a file
  // another run deleted meanwhile did not stay.
  ASSERT_EQ(done.left.size(), 2u);
  std::map<std::string, std::pair<uint32_t, uint64_t>> left;
  for (const auto& l : done.left) left[l.reason] = {l.items, l.bytes};
  EXPECT_EQ(left["in use by another program"], (std::pair<uint32_t, uint64_t>{1, 900}));
  EXPECT_EQ(left["access denied"], (std::pair<uint32_t, uint64_t>{1, 40}));
}

TEST(ThumbnailCacheName, AcceptsOnlyThumbAndIconCaches) {
  struct Case {
    const char* path;
    bool accepted;
  };
  const Case cases[] = {
      {"thumbcache_1280.db", true},
      {"C:\\Users\\User\\AppData\\Local\\Microsoft\\Windows\\Explorer\\ThumbCache_IDX.DB", true},
      {"x/iconcache_wide.db", true},
      {"iconcache.db", false},
      {"thumbcache.db", false},
      {"thumbcache_96.db-wal", false},
      {"my_thumbcache_96.db", false},
      {"thumbcache_32.db\\", false},
      {"\xC4\xB0" "conCache_16.db", false},  // capital I with dot lowers to two characters
  };
  for (const auto& c : cases) EXPECT_EQ(is_thumbnail_cache_file(c.path), c.accepted) << c.path;
}

TEST_F(DirectoryCleanerTest, ThumbnailCacheCoversOnlyTheFolderItself) {
  const std::string explorer = "C:\\Users\\User\\AppData\\Local\\Microsoft\\Windows\\Explorer";
  write_file(fs(), explorer + "\\thumbcache_256.db", 4096);
  write_file(fs(), explorer + "\\IconCache_32.db", 1024);
  write_file(fs(), explorer + "\\ExplorerStartupLog.etl", 77);
  write_file(fs(), explorer + "\\old\\thumbcache_32.db", 512);

  EXPECT_EQ(thumbnail_cache_files(fs(), explorer).size(), 2u);
  const CleanedCount done = clean_thumbnail_cache(fs(), explorer);
  EXPECT_EQ(done.files, 2u);
  EXPECT_EQ(done.bytes, 5120u);
  EXPECT_TRUE(exists(fs(), explorer + "\\ExplorerStartupLog.etl"));
  EXPECT_TRUE(exists(fs(), explorer + "\\old\\thumbcache_32.db"));
  EXPECT_TRUE(thumbnail_cache_files(fs(), "C:\\Missing").empty());
}

}  // namespace
}  // namespace qb
