#include "system/cleanup_paths.h"

#include <gtest/gtest.h>

#include <utility>

namespace qb {
namespace {

TEST(GuardedCleanupFolder, RootsProtectedFoldersAndTheirAncestorsAreGuarded) {
  const std::vector<std::string> protected_folders = {"C:\\Windows", "C:\\WINDOWS", "C:\\Users\\User"};
  const std::vector<std::string> profiles = {"C:\\Users\\User"};
  struct Case {
    const char* folder;
    bool guarded;
  };
  const Case cases[] = {
      {"C:\\", true},
      {"C:", true},
      {"d:/", true},
      {"\\", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\", true},
      {"\\\\server\\share\\temp", false},
      {"C:\\Windows", true},
      {"c:/windows/", true},
      {"\\\\?\\C:\\Windows", true},
      {"\\Windows", true},
      {"C:\\Windows\\Temp", false},
      {"C:\\Windows\\Prefetch\\", false},
      {"C:\\Users", true},
      {"C:\\Users\\User", true},
      {"C:\\Users\\Public", true},
      {"C:\\Users\\Default\\", true},
      {"C:\\Users\\User\\AppData", false},
      {"C:\\Users\\User\\AppData\\Local\\Temp", false},
      {"C:\\Users\\User\\AppData\\Local\\Temp\\..\\..\\..", true},
      {"C:\\Windows\\..\\Temp", false},
      {"C:\\..\\..", true},
      {".", true},
      {"", true},
      {"..", true},
      {"..\\Temp", true},
      {".\\D3DSCache", false},
      {"Microsoft\\Windows\\Explorer", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_guarded_cleanup_folder(c.folder, protected_folders, profiles), c.guarded) << c.folder;
  }
}

TEST(TrustedEnvironmentFolder, OnlyTheUsersOwnTemporaryPlaces) {
  KnownCleanupFolders known;
  known.profile = "C:\\Users\\Ann";
  known.windows = {"C:\\Windows", "C:\\WINDOWS"};
  known.program_files = {"C:\\Program Files", "C:\\Program Files (x86)"};
  struct Case {
    const char* folder;
    bool temporary;  // trusted as TEMP or TMP
    bool cache;      // trusted as a folder below LOCALAPPDATA
  };
  const Case cases[] = {
      {"C:\\Users\\Ann\\AppData\\Local\\Temp", true, true},
      {"c:/users/ann/appdata/local/temp/2/", true, true},
      {"C:\\Users\\Ann\\AppData\\Local\\Packages\\App_8wekyb\\AC\\Temp", true, true},
      {"C:\\Users\\Ann\\AppData\\Local\\Tmp", true, true},
      {"c:/users/ann/appdata/local/d3dscache/", false, true},
      {"C:\\Users\\Ann\\AppData\\Local\\Browser\\User Data", false, true},
      {"C:\\Users\\Ann\\AppData\\Local\\Temporary", false, true},
      {"C:\\Users\\Ann\\AppData\\Local\\Temp\\..", false, false},
      {"C:\\Users\\Ann\\AppData\\Local\\Temp\\..\\..\\..\\Documents", false, false},
      {"C:\\Users\\Ann\\AppData\\LocalLow\\Temp", false, false},
      {"C:\\Users\\Ann\\AppData\\Roaming\\Temp", false, false},
      {"C:\\Users\\Ann\\Documents", false, false},
      {"C:\\Users\\Ann\\Documents\\Temp", false, false},
      {"C:\\Users\\Ann\\Desktop", false, false},
      {"C:\\Users\\Ann\\Downloads\\", false, false},
      {"C:\\Users\\Ann\\OneDrive\\Temp", false, false},
      {"C:\\Users\\Ann\\Temp", false, false},
      {"C:\\Users\\Ann", false, false},
      {"C:\\Users\\Ann\\AppData", false, false},
      {"C:\\Users\\Ann\\AppData\\Local\\", false, false},
      {"C:\\Users\\Bob\\AppData\\Local\\Temp", false, false},
      {"C:\\Users\\Temp", false, false},
      {"C:\\Windows\\Temp", true, false},
      {"C:\\WINDOWS\\TEMP\\svc", true, false},
      {"C:\\Windows", false, false},
      {"C:\\Windows\\System32\\Temp", false, false},
      {"C:\\Program Files (x86)\\Tool\\tmp", false, false},
      {"D:\\Temp", false, false},
      {"\\\\server\\share\\Temp", false, false},
      {"D:\\", false, false},
      {"\\Windows\\Temp", false, false},
      {"Temp", false, false},
      {".", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_trusted_environment_folder(c.folder, known, EnvironmentFolderUse::Temporary), c.temporary)
        << c.folder;
    EXPECT_EQ(is_trusted_environment_folder(c.folder, known, EnvironmentFolderUse::LocalCache), c.cache)
        << c.folder;
  }

  // Without a profile the system can report, only the Windows temp folder remains.
  known.profile.reset();
  EXPECT_FALSE(is_trusted_environment_folder("C:\\Users\\Ann\\AppData\\Local\\Temp", known,
                                             EnvironmentFolderUse::Temporary));
  EXPECT_TRUE(is_trusted_environment_folder("C:\\Windows\\Temp", known, EnvironmentFolderUse::Temporary));
}

TEST(InsideFolder, StrictlyBelowOnly) {
  EXPECT_TRUE(is_inside_folder("C:\\A\\Temp\\inner", "c:/a/temp/"));
  EXPECT_FALSE(is_inside_folder("C:\\A\\Temp", "C:\\A\\Temp\\"));
  EXPECT_FALSE(is_inside_folder("C:\\A\\Temporary", "C:\\A\\Temp"));
  EXPECT_FALSE(is_inside_folder("D:\\A\\Temp\\x", "C:\\A\\Temp"));
  EXPECT_FALSE(is_inside_folder("Temp\\x", "Temp"));
}

TEST(FolderIdentity, SpellingsOfOneFolderAgree) {
  const std::string temp = folder_identity("C:\\Users\\User\\AppData\\Local\\Temp\\");
  for (const char* same : {"C:\\Users\\User\\AppData\\Local\\Temp", "c:/users/user/appdata/local/temp",
                           "C:\\Users\\User\\AppData\\Local\\.\\Temp\\", "C:\\Users\\User\\AppData\\Local\\X\\..\\Temp"}) {
    EXPECT_EQ(folder_identity(same), temp) << same;
  }
  EXPECT_NE(folder_identity("C:\\Windows\\Temp"), temp);
  EXPECT_NE(folder_identity("Temp"), folder_identity("C:\\Temp"));
  EXPECT_EQ(folder_identity(".\\D3DSCache"), folder_identity("D3DSCache"));
}

TEST(JoinWindowsPath, AddsOneSeparator) {
  EXPECT_EQ(join_windows_path("C:\\Users\\User\\AppData\\Local", "D3DSCache"), "C:\\Users\\User\\AppData\\Local\\D3DSCache");
  EXPECT_EQ(join_windows_path("C:\\", "D3DSCache"), "C:\\D3DSCache");
  EXPECT_EQ(join_windows_path(".", "Microsoft\\Windows\\Explorer"), ".\\Microsoft\\Windows\\Explorer");
}

TEST(WithoutClosingSeparators, LeavesTheFolderAsSpeltAndARootItsOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Users\\User\\Documents/\\", "C:\\Users\\User\\Documents"},
      {"c:/temp//", "c:/temp"},
      {"C:\\Temp", "C:\\Temp"},
      {"C:\\", "C:\\"},
      {"c:/\\", "c:/"},
      {"\\", "\\"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {".\\", "."},
      {"", ""},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(without_closing_separators(path), shown) << path;
}

}  // namespace
}  // namespace qb
