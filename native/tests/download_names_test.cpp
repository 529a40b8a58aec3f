#include "shell/download_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <system_error>

namespace qb {
namespace {

TEST(SafeDownloadName, KeepsAPlainNameAndDefusesTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"quillbright-hardware-1700000000000.json", "quillbright-hardware-1700000000000.json"},
      {"../../.bashrc", "bashrc"},
      {"C:\\Windows\\System32\\drivers\\etc\\hosts", "hosts"},
      {"/etc/passwd", "passwd"},
      {"..", "download"},
      {"", "download"},
      {"   ", "download"},
      {"re\x01port\n.txt", "report.txt"},
      {"a<b>c:d|e?f*g\".json", "abcdefg.json"},
      {"trailing dots...", "trailing dots"},
      {"r\xC3\xA9sum\xC3\xA9.json", "r\xC3\xA9sum\xC3\xA9.json"},
  };
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(safe_download_name(suggested), expected) << suggested;
}

TEST(SafeDownloadName, BoundsTheLengthWithoutSplittingACharacter) {
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "\xC3\xA9";  // 300 bytes
  const std::string safe = safe_download_name(long_name);
  EXPECT_LE(safe.size(), 200u);
  EXPECT_EQ(safe.size() % 2, 0u);
}

TEST(UnusedDownloadPath, NeverNamesAnExistingFile) {
  std::set<std::filesystem::path> taken = {"/d/report.json", "/d/report (1).json", "/d/notes"};
  auto exists = [&](const std::filesystem::path& p) { return taken.count(p) != 0; };
  EXPECT_EQ(unused_download_path("/d", "fresh.json", exists), "/d/fresh.json");
  EXPECT_EQ(unused_download_path("/d", "report.json", exists), "/d/report (2).json");
  EXPECT_EQ(unused_download_path("/d", "notes", exists), "/d/notes (1)");
}

TEST(UnusedDownloadPath, GivesUpWhenEveryNameIsTaken) {
  unsigned looks = 0;
  auto everything = [&](const std::filesystem::path&) { return ++looks > 0; };
  EXPECT_EQ(unused_download_path("/d", "report.json", everything), std::nullopt);
  EXPECT_EQ(looks, 10000u);
}

// The real look at the disk: a name nothing uses is free, whatever error
// code the look for it leaves behind; anything there, even a dangling
// link, is taken.
TEST(DownloadNameTaken, OnlyAMissingNameIsFree) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qb-download-names";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "report.json") << "{}";
  std::error_code ec;
  std::filesystem::create_symlink(dir / "gone.json", dir / "dangling.json", ec);
#ifdef _WIN32
  // Windows' C++ runtime here makes no symbolic links; the other cases
  // still run.
  const bool have_link = !ec;
#else
  ASSERT_FALSE(ec) << ec.message();
  const bool have_link = true;
#endif

  EXPECT_FALSE(download_name_taken(dir / "fresh.json"));
  EXPECT_TRUE(download_name_taken(dir / "report.json"));
  if (have_link) {
    EXPECT_TRUE(download_name_taken(dir / "dangling.json"));
  }
  EXPECT_TRUE(download_name_taken(dir));
  EXPECT_EQ(unused_download_path(dir, "report.json", download_name_taken), dir / "report (1).json");
  EXPECT_EQ(unused_download_path(dir, "fresh.json", download_name_taken), dir / "fresh.json");

  // A name beyond ASCII is the same file name on disk, numbered too.
  const std::string utf8_name = "r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5.json";
  const std::filesystem::path first = *unused_download_path(dir, utf8_name, download_name_taken);
  EXPECT_EQ(first, dir / std::filesystem::path(u8"r\u00e9sum\u00e9 \u65e5.json"));
  std::ofstream(first) << "{}";
  EXPECT_TRUE(download_name_taken(dir / std::filesystem::path(u8"r\u00e9sum\u00e9 \u65e5.json")));
  EXPECT_EQ(unused_download_path(dir, utf8_name, download_name_taken),
            dir / std::filesystem::path(u8"r\u00e9sum\u00e9 \u65e5 (1).json"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qb
