#include "shell/download_names.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace
}  // namespace qb
