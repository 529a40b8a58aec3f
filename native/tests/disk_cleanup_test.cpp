#include "system/disk_cleanup.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/sim/cleanup/sim_cleanup.h"
#include "platform/sim/sim_basics.h"
#include "platform/windows_error.h"
#include "support/sandbox_files.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::exists;
using test::make_link;
using test::kUserTempDir;
using test::SimTestMachine;
using test::SimTestMachineOptions;
using test::write_file;

constexpr const char* kLocal = "C:\\Users\\User\\AppData\\Local";

SimTestMachineOptions with_tools() {
  SimTestMachineOptions o;
  o.install_areas = true;  // the recycle-bin scripts; every area starts empty
  return o;
}

class DiskCleanupTest : public ::testing::Test {
 protected:
  DiskCleanupTest() : sim(with_tools()) {
    sim.set_variable("TEMP", kUserTempDir);
    sim.set_variable("TMP", kUserTempDir);
    sim.set_variable("LOCALAPPDATA", kLocal);
  }
  FileSystem& fs() { return *sim.machine().files; }
  CleanupMachine machine() {
    return CleanupMachine{*sim.machine().files, *sim.machine().environment, *sim.machine().processes};
  }
  json estimate() { return json(record_json(estimate_cleanup_sizes(machine()))); }
  ordered_json clean(const std::vector<std::string>& ids) {
    Result<CleanupReport> result = clean_categories(machine(), ids);
    EXPECT_TRUE(result.ok()) << result.error_text();
    return result ? record_json(*result) : ordered_json();
  }

  SimTestMachine sim;
};

TEST_F(DiskCleanupTest, EstimatesEveryCategoryAndCountsATempFolderOnce) {
  write_file(fs(), std::string(kUserTempDir) + "\\a.tmp", 1000);
  write_file(fs(), "C:\\Windows\\Temp\\b.log", 300);
  write_file(fs(), "C:\\Windows\\Prefetch\\APP.EXE-1234ABCD.pf", 20);
  write_file(fs(), std::string(kLocal) + "\\D3DSCache\\x\\y.idx", 7);
  write_file(fs(), std::string(kLocal) + "\\Microsoft\\Windows\\Explorer\\thumbcache_32.db", 64);
  write_file(fs(), std::string(kLocal) + "\\Microsoft\\Windows\\Explorer\\notes.txt", 5);

  // TEMP and the system temporary folder ("...\Temp\") are one folder.
  ASSERT_EQ(temp_directories(*sim.machine().environment),
            (std::vector<std::string>{std::string(kUserTempDir) + "\\", kUserTempDir, "C:\\Windows\\Temp"}));
  EXPECT_EQ(estimate(), (json{{"temp_files", 1300},
                              {"prefetch", 20},
                              {"windows_update", 0},
                              {"logs", 0},
                              {"delivery_optimization", 0},
                              {"directx_shader", 7},
                              {"thumbnails", 64},
                              {"recycle_bin", 0},
                              {"notMeasured", json::array()}}));
}

TEST_F(DiskCleanupTest, CleaningFreesWhatTheEstimateShowed) {
  write_file(fs(), std::string(kUserTempDir) + "\\a.tmp", 1000);
  write_file(fs(), "C:\\Windows\\Temp\\b.log", 300);
  write_file(fs(), "C:\\Windows\\Logs\\CBS\\CBS.log", 4000);
  const ordered_json result = clean({"temp_files", "logs", "logs", "prefetch", "thumbnails"});
  EXPECT_EQ(result.dump(),
            ordered_json::parse(R"({"freedSpace":5300,"cleanedItems":[
                {"category":"Temporary Files","count":2,"size":1300},
                {"category":"System Logs","count":1,"size":4000},
                {"category":"System Logs","count":0,"size":0},
                {"category":"Prefetch","count":0,"size":0},
                {"category":"Thumbnail Cache","count":0,"size":0}],"errors":[],"notRemoved":[]})")
                .dump());
  EXPECT_EQ(estimate()["temp_files"], 0);
  EXPECT_TRUE(exists(fs(), kUserTempDir));
  EXPECT_EQ(clean({}).dump(), R"({"freedSpace":0,"cleanedItems":[],"errors":[],"notRemoved":[]})");
}

// A list with a name the cleanup does not know is a page out of step with
// the program: none of it runs, not even the known names before it.
TEST_F(DiskCleanupTest, AListWithAnUnknownCategoryIsRefusedBeforeAnythingIsDeleted) {
  write_file(fs(), std::string(kUserTempDir) + "\\a.tmp", 1000);
  const struct {
    std::vector<std::string> ids;
    const char* error;
  } cases[] = {
      {{"temp_files", "junk"}, "Unknown cleanup category: junk"},
      {{"temp_files", "LOGS", "logs", ""}, "Unknown cleanup categories: LOGS, "},
      {{"temp_files", "bad\nname"}, "Unknown cleanup category: bad\\u000aname"},
  };
  for (const auto& c : cases) {
    Result<CleanupReport> result = clean_categories(machine(), c.ids);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error_text(), c.error);
    EXPECT_TRUE(exists(fs(), std::string(kUserTempDir) + "\\a.tmp")) << c.error;
  }
}

TEST_F(DiskCleanupTest, GuardedFoldersAreNeitherMeasuredNorEmptied) {
  struct Case {
    const char* temp;
    const char* kept;  // a file that must survive
  };
  const Case cases[] = {
      {"C:\\", "C:\\pagefile.sys"},
      {"C:\\Users", "C:\\Users\\desktop.ini"},
      {"C:\\Users\\User", "C:\\Users\\User\\NTUSER.DAT"},
      {"C:\\Users\\Public\\", "C:\\Users\\Public\\Documents\\report.docx"},
      {"c:/windows", "C:\\Windows\\System32\\kernel32.dll"},
      {"C:\\Users\\User\\AppData\\Local\\Temp\\..\\..\\..", "C:\\Users\\User\\Documents\\thesis.docx"},
      {".", "C:\\Windows\\System32\\ntdll.dll"},  // the current folder
  };
  for (const auto& c : cases) {
    sim.set_variable("TEMP", c.temp);
    sim.set_variable("TMP", c.temp);
    write_file(fs(), c.kept, 123);
    EXPECT_EQ(estimate()["temp_files"], 0) << c.temp;
    const ordered_json result = clean({"temp_files"});
    EXPECT_EQ(result["cleanedItems"][0]["count"], 0) << c.temp;
    EXPECT_TRUE(exists(fs(), c.kept)) << c.temp;
    ASSERT_FALSE(result["errors"].empty()) << c.temp;
    EXPECT_TRUE(result["errors"][0].get<std::string>().ends_with(
        " was not cleaned: TEMP or TMP names it, and it is not a temporary folder"))
        << result["errors"];
  }
}

TEST_F(DiskCleanupTest, AFolderThatIsItselfALinkIsPassedOver) {
  write_file(fs(), "C:\\Users\\User\\Documents\\thesis.docx", 900);
  sim.set_variable("TEMP", "C:\\Users\\User\\AppData\\Local\\Temp\\Docs");
  sim.set_variable("TMP", "C:\\Users\\User\\AppData\\Local\\Temp\\Docs");
  make_link(fs(), "C:\\Users\\User\\AppData\\Local\\Temp\\Docs", "C:\\Users\\User\\Documents");
  EXPECT_EQ(estimate()["temp_files"], 0);
  clean({"temp_files"});
  EXPECT_TRUE(exists(fs(), "C:\\Users\\User\\Documents\\thesis.docx"));
}

// Without LOCALAPPDATA the caches would be looked for under the current
// folder, which may be anything (System32 by default): they are left alone.
TEST_F(DiskCleanupTest, WithoutLocalAppDataTheCachesAreLeftAlone) {
  auto env = std::static_pointer_cast<SimEnvironment>(sim.machine().environment);
  ASSERT_TRUE(env->set_variable("LOCALAPPDATA", std::nullopt).ok());
  EXPECT_EQ(local_app_data_dir(*env), ".");
  write_file(fs(), "C:\\Windows\\System32\\D3DSCache\\cache.val", 30);
  write_file(fs(), "C:\\Windows\\System32\\Microsoft\\Windows\\Explorer\\iconcache_16.db", 12);
  const json sizes = estimate();
  EXPECT_EQ(sizes["directx_shader"], 0);
  EXPECT_EQ(sizes["thumbnails"], 0);
  clean({"directx_shader", "thumbnails"});
  EXPECT_TRUE(exists(fs(), "C:\\Windows\\System32\\D3DSCache\\cache.val"));
  EXPECT_TRUE(exists(fs(), "C:\\Windows\\System32\\Microsoft\\Windows\\Explorer\\iconcache_16.db"));
}

// A user can point TEMP at any folder; the cleanup runs with administrator
// rights and the page promises that personal files are never touched, so a
// folder named by a variable is emptied only where temporary files live,
// and one left alone is named in the run's errors.
TEST_F(DiskCleanupTest, OnlyTemporaryFoldersNamedByTheEnvironmentAreEmptied) {
  struct Case {
    const char* temp;
    const char* file;  // a file in that folder
    bool cleaned;
  };
  const Case cases[] = {
      {"C:\\Users\\User\\Documents", "C:\\Users\\User\\Documents\\letter.txt", false},
      {"C:\\Users\\User\\AppData\\Local\\Temp\\..\\..\\..\\Documents",
       "C:\\Users\\User\\Documents\\thesis.docx", false},
      {"C:\\Users\\User\\Documents\\scratch", "C:\\Users\\User\\Documents\\scratch\\a.tmp", false},
      {"C:\\Users\\User\\Desktop\\", "C:\\Users\\User\\Desktop\\todo.txt", false},
      {"c:/users/user/downloads", "C:\\Users\\User\\Downloads\\setup.exe", false},
      {"C:\\Users\\User\\Pictures", "C:\\Users\\User\\Pictures\\cat.jpg", false},
      {"C:\\Users\\User\\Music", "C:\\Users\\User\\Music\\song.mp3", false},
      {"C:\\Users\\User\\Videos", "C:\\Users\\User\\Videos\\clip.mp4", false},
      {"C:\\Users\\User\\OneDrive\\Temp", "C:\\Users\\User\\OneDrive\\Temp\\shared.xlsx", false},
      {"C:\\Users\\User\\AppData\\Local\\Browser", "C:\\Users\\User\\AppData\\Local\\Browser\\Cookies", false},
      {"C:\\Windows\\System32", "C:\\Windows\\System32\\kernel32.dll", false},
      {"C:\\Users\\User\\AppData", "C:\\Users\\User\\AppData\\Roaming\\app\\settings.ini", false},
      {"C:\\Users\\User\\AppData\\Local", "C:\\Users\\User\\AppData\\Local\\app\\data.db", false},
      {"C:\\Users\\User\\AppData\\Roaming\\", "C:\\Users\\User\\AppData\\Roaming\\mail.pst", false},
      {"C:\\Program Files\\App\\Temp", "C:\\Program Files\\App\\Temp\\plugin.dll", false},
      {"C:\\Windows\\System32\\Tmp", "C:\\Windows\\System32\\Tmp\\driver.sys", false},
      {"D:\\Games", "D:\\Games\\save.dat", false},
      {"D:\\Temp", "D:\\Temp\\d.tmp", false},
      {"\\Temp", "C:\\Temp\\x.tmp", false},  // on whichever drive is current
      {"C:\\Users\\User\\AppData\\Local\\Temp\\", "C:\\Users\\User\\AppData\\Local\\Temp\\b.tmp", true},
      {"C:\\Users\\User\\AppData\\Local\\Temp\\2", "C:\\Users\\User\\AppData\\Local\\Temp\\2\\s.tmp", true},
      {"C:\\WINDOWS\\TEMP", "C:\\Windows\\Temp\\c.log", true},
  };
  // A refused folder is named without its closing backslash.
  const auto unclosed = [](std::string folder) {
    if (folder.ends_with('\\')) folder.pop_back();
    return folder;
  };
  for (const auto& c : cases) {
    sim.set_variable("TEMP", c.temp);
    sim.set_variable("TMP", c.temp);
    write_file(fs(), c.file, 19);
    const json sizes = estimate();
    EXPECT_EQ(sizes["temp_files"], c.cleaned ? 19 : 0) << c.temp;
    // The category shows why it measures nothing before anyone cleans.
    if (c.cleaned) {
      EXPECT_EQ(sizes["notMeasured"], json::array()) << c.temp;
    } else {
      EXPECT_EQ(sizes["notMeasured"],
                json::array({{{"category", "temp_files"},
                              {"folder", unclosed(c.temp)},
                              {"reason", "TEMP or TMP names it, and it is not a temporary folder"}}}))
          << c.temp;
    }
    const ordered_json result = clean({"temp_files"});
    EXPECT_EQ(result["cleanedItems"][0]["count"], c.cleaned ? 1 : 0) << c.temp;
    EXPECT_EQ(result["freedSpace"], c.cleaned ? 19 : 0) << c.temp;
    EXPECT_EQ(exists(fs(), c.file), !c.cleaned) << c.temp;
    if (c.cleaned) {
      EXPECT_EQ(result["errors"], ordered_json::array()) << c.temp;
    } else {
      // The system temporary folder and TEMP are one folder: named once.
      EXPECT_EQ(result["errors"],
                ordered_json::array({unclosed(c.temp) +
                                     " was not cleaned: TEMP or TMP names it, and it is not a temporary folder"}))
          << c.temp;
    }
  }

  // A cache folder found through LOCALAPPDATA must lie below the profile's
  // AppData\Local as well.
  for (const char* local : {"C:\\Windows\\System32", "C:\\Users\\User\\Documents"}) {
    sim.set_variable("TEMP", kUserTempDir);
    sim.set_variable("TMP", kUserTempDir);
    sim.set_variable("LOCALAPPDATA", local);
    const std::string shader = std::string(local) + "\\D3DSCache\\shader.bin";
    write_file(fs(), shader, 10);
    const json sizes = estimate();
    EXPECT_EQ(sizes["directx_shader"], 0) << local;
    EXPECT_EQ(sizes["notMeasured"][0]["category"], "directx_shader") << local;
    EXPECT_EQ(sizes["notMeasured"][0]["folder"], std::string(local) + "\\D3DSCache") << local;
    const ordered_json result = clean({"directx_shader"});
    EXPECT_TRUE(exists(fs(), shader)) << local;
    EXPECT_EQ(result["errors"], ordered_json::array({std::string(local) +
                                                     "\\D3DSCache was not cleaned: LOCALAPPDATA places it outside "
                                                     "the profile's AppData\\Local folder"}));
  }
}

// The system temporary folder always closes with a backslash, also when TMP
// closes with "/" itself; a refused folder is named as the variable spells
// it, with no closing separator but a root's, and an empty TEMP names no
// folder to refuse.
TEST_F(DiskCleanupTest, ARefusedFolderIsNamedOnceWithoutAClosingSeparator) {
  struct Case {
    const char* tmp;
    const char* temp;
    const char* named;  // the folder the run says it left alone, if any
  };
  const Case cases[] = {
      {"C:\\Users\\User\\Documents/", "C:\\Users\\User\\Documents/", "C:\\Users\\User\\Documents"},
      {"C:\\Users\\User\\Documents\\\\", "C:\\Users\\User\\Documents", "C:\\Users\\User\\Documents"},
      {"c:/users/user/desktop", "c:/users/user/desktop/", "c:/users/user/desktop"},
      {"C:\\Users\\User\\Documents", "", "C:\\Users\\User\\Documents"},
      {kUserTempDir, "", nullptr},
      {"c:/", "c:/", "c:/"},
      {"C:\\", "C:\\", "C:\\"},
      {"\\\\server\\share\\", "\\\\server\\share\\", "\\\\server\\share"},
  };
  constexpr const char* kReason = "TEMP or TMP names it, and it is not a temporary folder";
  for (const auto& c : cases) {
    sim.set_variable("TMP", c.tmp);
    sim.set_variable("TEMP", c.temp);
    json reasons = json::array();
    ordered_json errors = ordered_json::array();
    if (c.named) {
      reasons.push_back({{"category", "temp_files"}, {"folder", c.named}, {"reason", kReason}});
      errors.push_back(std::string(c.named) + " was not cleaned: " + kReason);
    }
    EXPECT_EQ(estimate()["notMeasured"], reasons) << c.tmp << " / " << c.temp;
    EXPECT_EQ(clean({"temp_files"})["errors"], errors) << c.tmp << " / " << c.temp;
  }
}

// A link anywhere on the way to the folder, not only the folder itself,
// would lead the deletion into the link's target.
TEST_F(DiskCleanupTest, ALinkEarlierOnTheFolderPathIsNotFollowed) {
  write_file(fs(), "C:\\Keep\\inner\\precious.doc", 900);
  make_link(fs(), "C:\\Users\\User\\AppData\\Local\\Temp\\lnk", "C:\\Keep");
  sim.set_variable("TEMP", "C:\\Users\\User\\AppData\\Local\\Temp\\lnk\\inner");
  sim.set_variable("TMP", "C:\\Users\\User\\AppData\\Local\\Temp\\lnk\\inner");
  EXPECT_EQ(estimate()["temp_files"], 0);
  const ordered_json result = clean({"temp_files"});
  EXPECT_EQ(result["cleanedItems"][0]["count"], 0);
  EXPECT_EQ(result["cleanedItems"][0]["size"], 0);
  EXPECT_TRUE(exists(fs(), "C:\\Keep\\inner\\precious.doc"));
}

// TEMP inside TMP's folder: the estimate counts each file once, as the
// cleanup deletes it once.
TEST_F(DiskCleanupTest, AFolderInsideAnotherIsCountedOnce) {
  const std::string inner = std::string(kUserTempDir) + "\\inner";
  sim.set_variable("TEMP", inner);
  write_file(fs(), std::string(kUserTempDir) + "\\outer.tmp", 1000);
  write_file(fs(), inner + "\\inner.tmp", 300);
  EXPECT_EQ(estimate()["temp_files"], 1300);
  const ordered_json result = clean({"temp_files"});
  EXPECT_EQ(result["freedSpace"], 1300);
  EXPECT_EQ(result["cleanedItems"][0]["count"], 2);
}

// Files a running program holds open cannot be deleted: they are named per
// folder with their count and reason, and only what went counts as freed.
TEST_F(DiskCleanupTest, WhatCouldNotBeDeletedIsNamedPerFolderAndNotCountedAsFreed) {
  const std::string explorer = std::string(kLocal) + "\\Microsoft\\Windows\\Explorer";
  write_file(fs(), std::string(kUserTempDir) + "\\gone.tmp", 100);
  write_file(fs(), std::string(kUserTempDir) + "\\OneDrive\\sync.log", 700);
  write_file(fs(), std::string(kUserTempDir) + "\\OneDrive\\sync2.log", 50);
  write_file(fs(), "C:\\Windows\\Temp\\held.etl", 3000);
  write_file(fs(), "C:\\Windows\\Temp\\free.log", 9);
  write_file(fs(), explorer + "\\thumbcache_32.db", 64);
  write_file(fs(), explorer + "\\iconcache_16.db", 16);
  ASSERT_TRUE(sim.machine().state->update(kSimMachineArea, [&](json& doc) {
    // Letter case and separators as another program may spell them.
    doc["open_files"] = json::array({std::string(kUserTempDir) + "\\onedrive\\SYNC.log",
                                     std::string(kUserTempDir) + "/OneDrive/sync2.log", "C:\\Windows\\Temp\\held.etl",
                                     explorer + "\\thumbcache_32.db"});
  }).ok());

  const ordered_json result = clean({"temp_files", "thumbnails", "logs"});
  EXPECT_EQ(result["freedSpace"], 100 + 9 + 16);
  EXPECT_EQ(result["cleanedItems"].dump(),
            R"([{"category":"Temporary Files","count":2,"size":109},)"
            R"({"category":"Thumbnail Cache","count":1,"size":16},)"
            R"({"category":"System Logs","count":0,"size":0}])");
  EXPECT_EQ(result["notRemoved"].dump(),
            ordered_json::array({{{"category", "Temporary Files"}, {"folder", kUserTempDir},
                                  {"count", 2}, {"size", 750}, {"reason", "in use by another program"}},
                                 {{"category", "Temporary Files"}, {"folder", "C:\\Windows\\Temp"},
                                  {"count", 1}, {"size", 3000}, {"reason", "in use by another program"}},
                                 {{"category", "Thumbnail Cache"}, {"folder", explorer},
                                  {"count", 1}, {"size", 64}, {"reason", "in use by another program"}}})
                .dump());
  EXPECT_EQ(result["errors"], ordered_json::array());
  EXPECT_TRUE(exists(fs(), std::string(kUserTempDir) + "\\OneDrive\\sync.log"));
  EXPECT_FALSE(exists(fs(), std::string(kUserTempDir) + "\\gone.tmp"));
  // What stayed is what the estimate still shows.
  EXPECT_EQ(estimate()["temp_files"], 3750);
}

// Emptying the bin passes over what it cannot delete; only what went counts.
TEST_F(DiskCleanupTest, ABinThatKeepsItemsCountsOnlyWhatWent) {
  int measured = 0;
  sim.add_tool("powershell", [&](const SimContext&, const ProcessRequest& request) -> Result<ProcessOutput> {
    for (const auto& arg : request.args) {
      if (arg.find("Measure-Object") != std::string::npos) {
        return ProcessOutput{0, ++measured == 1 ? "3\r\n9000\r\n" : "1\r\n4000\r\n", ""};
      }
    }
    return ProcessOutput{0, "ok\r\n", ""};
  });
  EXPECT_EQ(clean({"recycle_bin"}).dump(),
            R"({"freedSpace":5000,"cleanedItems":[{"category":"Recycle Bin","count":2,"size":5000}],"errors":[],)"
            R"("notRemoved":[{"category":"Recycle Bin","folder":"Recycle Bin","count":1,"size":4000,)"
            R"("reason":"Windows did not empty them"}]})");
}

TEST_F(DiskCleanupTest, TheRecycleBinIsMeasuredAndEmptiedThroughPowerShell) {
  ASSERT_TRUE(sim.machine().state->update(kSimCleanupArea, [](json& doc) {
    doc["recycle_bin"] = json::array({{{"name", "old.zip"}, {"size", 5000}}, {{"name", "notes.txt"}, {"size", 20}}});
  }).ok());
  EXPECT_EQ(estimate()["recycle_bin"], 5020);
  // What the bin held counts as freed, together with the folders' files.
  const ordered_json result = clean({"recycle_bin"});
  EXPECT_EQ(result.dump(),
            R"({"freedSpace":5020,"cleanedItems":[{"category":"Recycle Bin","count":2,"size":5020}],"errors":[],"notRemoved":[]})");
  EXPECT_EQ(estimate()["recycle_bin"], 0);
  // Emptying the bin again frees nothing and counts no file.
  EXPECT_EQ(clean({"recycle_bin"}).dump(),
            R"({"freedSpace":0,"cleanedItems":[{"category":"Recycle Bin","count":0,"size":0}],"errors":[],"notRemoved":[]})");
}

TEST_F(DiskCleanupTest, SizesUpTo2To64Minus1AddUpWithoutWrapping) {
  // A hand-edited bin: its own sum, the category's and the run's total
  // would each wrap to a few bytes.
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  ASSERT_TRUE(sim.machine().state->update(kSimCleanupArea, [&](json& doc) {
    doc["recycle_bin"] = json::array({{{"name", "huge"}, {"size", kMax}}, {{"name", "small"}, {"size", 5}}});
  }).ok());
  write_file(fs(), std::string(kUserTempDir) + "\\a.tmp", 1000);
  EXPECT_EQ(estimate()["recycle_bin"], kMax);
  const ordered_json result = clean({"recycle_bin", "temp_files"});
  EXPECT_EQ(result["cleanedItems"][0]["size"], kMax);
  EXPECT_EQ(result["cleanedItems"][1]["size"], 1000);
  EXPECT_EQ(result["freedSpace"], kMax);
}

TEST_F(DiskCleanupTest, AFailedRecycleBinRunIsListedInErrors) {
  // The bin measures 5000 bytes, but emptying it fails: nothing of it is
  // counted as freed.
  sim.add_tool("powershell", [](const SimContext&, const ProcessRequest& request) -> Result<ProcessOutput> {
    for (const auto& arg : request.args) {
      if (arg.find("Measure-Object") != std::string::npos) return ProcessOutput{0, "2\r\n5000\r\n", ""};
    }
    return ProcessOutput{1, "", "Clear-RecycleBin : The system cannot find the path specified.\r\n"};
  });
  const ordered_json result = clean({"recycle_bin", "prefetch"});
  EXPECT_EQ(result["errors"], ordered_json::array({"Clear-RecycleBin : The system cannot find the path specified."}));
  ASSERT_EQ(result["cleanedItems"].size(), 1u);
  EXPECT_EQ(result["cleanedItems"][0]["category"], "Prefetch");
  EXPECT_EQ(result["freedSpace"], result["cleanedItems"][0]["size"]);
}

TEST_F(DiskCleanupTest, ABinThatCannotBeMeasuredIsListedAndLeftAlone) {
  // Emptying would succeed, but what it freed could not be said: the
  // failure is listed instead of a bin that freed 0 bytes.
  ASSERT_TRUE(sim.machine().state->update(kSimCleanupArea, [](json& doc) {
    doc["recycle_bin"] = json::array({{{"name", "old.zip"}, {"size", 5000}}});
  }).ok());
  bool emptied = false;
  sim.add_tool("powershell", [&](const SimContext&, const ProcessRequest& request) -> Result<ProcessOutput> {
    for (const auto& arg : request.args) {
      if (arg.find("Measure-Object") != std::string::npos) return windows_error(win_error::kAccessDenied);
    }
    emptied = true;
    return ProcessOutput{0, "ok\r\n", ""};
  });
  EXPECT_EQ(estimate()["recycle_bin"], 0);
  const ordered_json result = clean({"recycle_bin"});
  EXPECT_EQ(result.dump(),
            R"j({"freedSpace":0,"cleanedItems":[],"errors":["Access is denied. (os error 5)"],"notRemoved":[]})j");
  EXPECT_FALSE(emptied);
}

}  // namespace
}  // namespace qb
