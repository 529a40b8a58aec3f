#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "support/scratch_dir.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qb {
namespace {

std::string shown(const std::filesystem::path& p) { return p.string(); }

TEST(RegularFile, ReadsAPlainFileWholeUpToTheBound) {
  test::ScratchDir dir;
  std::ofstream(dir / "ten", std::ios::binary) << std::string("0123456789");
  std::ofstream(dir / "empty", std::ios::binary);
  struct Case {
    std::string name;
    uint64_t bound;
    std::string text;  // empty with `error` set: refused
    std::string error;
  };
  const Case cases[] = {
      {"ten", 10, "0123456789", ""},
      {"ten", 1000, "0123456789", ""},
      {"empty", 0, "", ""},
      {"ten", 9, "", file_too_large_text(shown(dir / "ten"), 9)},
  };
  for (const auto& c : cases) {
    auto read = read_regular_file(dir / c.name, c.bound);
    if (c.error.empty()) {
      ASSERT_TRUE(read.ok()) << c.name << ": " << read.error_text();
      EXPECT_EQ(*read, c.text);
    } else {
      ASSERT_FALSE(read.ok()) << c.name;
      EXPECT_EQ(read.error_text(), c.error);
    }
  }
  EXPECT_EQ(file_too_large_text("a.json", 9), "a.json is larger than 9 bytes");
}

TEST(RegularFile, RefusesWhatIsNotAPlainFileAndLeavesItBe) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir / "folder");
  auto folder = read_regular_file(dir / "folder", kMaxKeptFileBytes);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error_text(), not_regular_file_text(shown(dir / "folder")));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));

  auto missing = read_regular_file(dir / "missing", kMaxKeptFileBytes);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error_text().rfind("cannot read " + shown(dir / "missing") + ": ", 0), 0u) << missing.error_text();
#ifndef _WIN32
  // A FIFO nobody writes to would hold a blocking open for ever; a device
  // behind a link would be read without end.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zeros");
  for (const char* name : {"fifo", "zeros"}) {
    auto read = read_regular_file(dir / name, kMaxKeptFileBytes);
    ASSERT_FALSE(read.ok()) << name;
    EXPECT_EQ(read.error_text(), not_regular_file_text(shown(dir / name)));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  EXPECT_EQ(std::filesystem::read_symlink(dir / "zeros"), "/dev/zero");
  // A link to a plain file reads as the file.
  std::ofstream(dir / "plain") << "{}";
  std::filesystem::create_symlink(dir / "plain", dir / "to-plain");
  EXPECT_EQ(*read_regular_file(dir / "to-plain", 2), "{}");
#endif
}

// The opening a piece-by-piece reader (a model) uses: the same refusals,
// and a stream that reads the file from its start.
TEST(RegularFile, StreamOpensOnlyAPlainFile) {
  test::ScratchDir dir;
  std::ofstream(dir / "ten", std::ios::binary) << std::string("0123456789");
  auto opened = open_regular_file_stream(dir / "ten");
  ASSERT_TRUE(opened.ok()) << opened.error_text();
  EXPECT_EQ(opened->size, 10u);
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, opened->file.get()), 10u);
  EXPECT_EQ(std::string(text), "0123456789");

  std::filesystem::create_directory(dir / "folder");
  std::vector<std::filesystem::path> refused = {dir / "folder"};
#ifdef _WIN32
  refused.push_back("\\\\.\\NUL");
#else
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zeros");
  refused.push_back(dir / "fifo");
  refused.push_back(dir / "zeros");
#endif
  for (const auto& path : refused) {
    auto stream = open_regular_file_stream(path);
    ASSERT_FALSE(stream.ok()) << shown(path);
    EXPECT_EQ(stream.error_text(), not_regular_file_text(shown(path)));
  }
  auto missing = open_regular_file_stream(dir / "missing");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error_text().rfind("cannot read " + shown(dir / "missing") + ": ", 0), 0u) << missing.error_text();
}

}  // namespace
}  // namespace qb
