/*
 * Tests the registry helpers over the simulated machine's registry. A path's prefix picks the
 * hive: HKLM and HKLM: reach the machine hive, and HKCU or no prefix reaches the current user's.
 * Reads render a value as text, or as kNotSet when it is absent or unreadable. Writes create
 * missing keys and store by type name. Deletes count a missing key or value as done. Whether HKLM
 * may be changed depends on the simulated machine's elevation, which a test switches with
 * set_elevated.
 */
#include <gtest/gtest.h>

#include "platform/windows_error.h"
#include "support/registry_hives.h"
#include "support/sim_test_machine.h"
#include "tweaks/registry_access.h"
#include "tweaks/tweak_definition.h"

namespace qb {
namespace {

using test::CU;
using test::LM;

// Fixture with one fresh simulated machine per test; registry() reaches that machine's registry.
class RegistryAccessTest : public ::testing::Test {
 protected:
  Registry& registry() { return *sim_.machine().registry; }
  // A missing key returns the open's own error; otherwise this returns the raw typed value or the
  // query's error, with no conversion to text, so a test sees exactly what a write stored.
  Result<RegistryValue> stored(RegistryHive hive, const std::string& path, const std::string& name) {
    auto key = registry().open_key(hive, path, RegistryAccess::Read);
    if (!key) return key.error();
    return (*key)->query_value(name);
  }
  test::SimTestMachine sim_;
};

TEST_F(RegistryAccessTest, ReadsFromTheHiveNamedByThePath) {
  // The same path and name hold 2 under HKLM and 7 under HKCU, so each read shows which hive it
  // went to.
  sim_.set_value(LM, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", reg_dword(2));
  sim_.set_value(CU, "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", "Win32PrioritySeparation", reg_dword(7));
  sim_.set_value(CU, "Control Panel\\Desktop", "MenuShowDelay", reg_sz("400"));

  const char* machine_path = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl";
  EXPECT_EQ(*read_registry_value(registry(), machine_path, "Win32PrioritySeparation"), "2");
  EXPECT_EQ(*read_registry_value(registry(), "HKLM:\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                                 "Win32PrioritySeparation"),
            "2");
  // With no hive prefix the path reads the current user's hive, so the result is 7, not 2.
  EXPECT_EQ(*read_registry_value(registry(), "SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                                 "Win32PrioritySeparation"),
            "7");
  EXPECT_EQ(*read_registry_value(registry(), "HKCU\\Control Panel\\Desktop", "MenuShowDelay"), "400");
  // Names are found without regard to case, as Windows does.
  EXPECT_EQ(*read_registry_value(registry(), "HKCU\\control panel\\DESKTOP", "menushowdelay"), "400");
}

TEST_F(RegistryAccessTest, AbsentValueReadsNotSetButAbsentKeyFails) {
  sim_.set_value(CU, "Software\\Microsoft\\GameBar", "Other", reg_dword(1));
  Result<std::string> no_value =
      read_registry_value(registry(), "HKCU\\Software\\Microsoft\\GameBar", "AutoGameModeEnabled");
  ASSERT_TRUE(no_value.ok());
  // A missing value under an existing key is not an error, whereas a missing key below fails with
  // the system's file-not-found text.
  EXPECT_EQ(*no_value, kNotSet);

  Result<std::string> no_key =
      read_registry_value(registry(), "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR", "AllowGameDVR");
  ASSERT_FALSE(no_key.ok());
  EXPECT_EQ(no_key.error_text(), windows_error_text(win_error::kFileNotFound));
  // A failed read creates nothing.
  EXPECT_FALSE(registry().open_key(LM, "SOFTWARE\\Policies\\Microsoft\\Windows\\GameDVR", RegistryAccess::Read).ok());
}

TEST_F(RegistryAccessTest, UnreadableTypesReadNotSet) {
  const char* path = "Software\\Quillbright\\Types";
  sim_.set_value(CU, path, "q", reg_qword(1));
  sim_.set_value(CU, path, "bin", reg_binary({1, 2, 3, 4}));
  // This value is tagged REG_DWORD but holds eight bytes. Like the QWORD and binary values it
  // reads as kNotSet, while a multi-string reads as its parts joined by newlines.
  sim_.set_value(CU, path, "wide", RegistryValue{reg_type::kDword, {1, 0, 0, 0, 0, 0, 0, 0}});
  sim_.set_value(CU, path, "multi", reg_multi_sz({"a", "b"}));
  for (const char* name : {"q", "bin", "wide"}) {
    EXPECT_EQ(*read_registry_value(registry(), "HKCU\\Software\\Quillbright\\Types", name), kNotSet) << name;
  }
  EXPECT_EQ(*read_registry_value(registry(), "HKCU\\Software\\Quillbright\\Types", "multi"), "a\nb");
}

TEST_F(RegistryAccessTest, WriteCreatesMissingKeysAndStoresByTypeName) {
  const char* path = "HKCU\\Software\\Quillbright\\New\\Deeper";
  // The text +7 is accepted as 7, 4294967295 as the largest DWORD, and the unknown type name
  // REG_BOGUS is not rejected.
  ASSERT_TRUE(write_registry_value(registry(), path, "Number", "REG_DWORD", "+7").ok());
  ASSERT_TRUE(write_registry_value(registry(), path, "Big", "REG_DWORD", "4294967295").ok());
  ASSERT_TRUE(write_registry_value(registry(), path, "Expand", "REG_EXPAND_SZ", "%TEMP%").ok());
  ASSERT_TRUE(write_registry_value(registry(), path, "Odd", "REG_BOGUS", "7").ok());

  EXPECT_EQ(*stored(CU, "Software\\Quillbright\\New\\Deeper", "Number"), reg_dword(7));
  EXPECT_EQ(*stored(CU, "Software\\Quillbright\\New\\Deeper", "Big"), reg_dword(4294967295u));
  // Any type name but REG_DWORD stores a REG_SZ.
  EXPECT_EQ(*stored(CU, "Software\\Quillbright\\New\\Deeper", "Expand"), reg_sz("%TEMP%"));
  EXPECT_EQ(*stored(CU, "Software\\Quillbright\\New\\Deeper", "Odd"), reg_sz("7"));
}

TEST_F(RegistryAccessTest, RefusedDwordTextLeavesTheCreatedKeyButNoValue) {
  const char* path = "HKCU\\Software\\Quillbright\\Refused";
  // The DWORD parse refuses -1 with the parser's own message. The key has been created by then, so
  // afterwards it exists with no value in it.
  Result<void> written = write_registry_value(registry(), path, "Number", "REG_DWORD", "-1");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error_text(), "invalid DWORD value '-1': invalid digit found in string");
  EXPECT_TRUE(registry().open_key(CU, "Software\\Quillbright\\Refused", RegistryAccess::Read).ok());
  Result<RegistryValue> value = stored(CU, "Software\\Quillbright\\Refused", "Number");
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(value.error().kind, ErrorKind::NotFound);
}

TEST_F(RegistryAccessTest, MachineWritesNeedElevation) {
  // With elevation off, an HKLM write fails with the access-denied text.
  sim_.set_elevated(false);
  Result<void> written =
      write_registry_value(registry(), "HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
                           "Win32PrioritySeparation", "REG_DWORD", "38");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error_text(), windows_error_text(win_error::kAccessDenied));
  // The user's own hive stays writable.
  EXPECT_TRUE(write_registry_value(registry(), "HKCU\\Control Panel\\Desktop", "MenuShowDelay", "REG_SZ", "0").ok());
}

TEST_F(RegistryAccessTest, DeleteIsDoneWhenTheValueOrKeyIsAlreadyGone) {
  // The helpers take the HKCU-prefixed path, while sim_ is seeded by hive and bare path.
  const char* path = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize";
  sim_.set_value(CU, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize", "StartupDelayInMSec",
                 reg_dword(0));
  ASSERT_TRUE(delete_registry_value(registry(), path, "StartupDelayInMSec").ok());
  EXPECT_EQ(*read_registry_value(registry(), path, "StartupDelayInMSec"), kNotSet);
  // Again, with the key still there but the value gone.
  EXPECT_TRUE(delete_registry_value(registry(), path, "StartupDelayInMSec").ok());
  // And with no key at all.
  EXPECT_TRUE(delete_registry_value(registry(), "HKCU\\Software\\Quillbright\\Nowhere", "X").ok());
}

// Only a missing key or value means "already gone": a key the program may not
// change is a failure with the system's text, and the value stays.
TEST_F(RegistryAccessTest, DeleteRefusedForLackOfRightsIsAFailure) {
  const char* key = "SYSTEM\\CurrentControlSet\\Control\\PriorityControl";
  sim_.set_value(LM, key, "Win32PrioritySeparation", reg_dword(2));
  sim_.set_elevated(false);
  // The refusal keeps the AccessDenied kind as well as the system text, which separates it from
  // the NotFound case that counts as done.
  Result<void> deleted = delete_registry_value(registry(), std::string("HKLM\\") + key, "Win32PrioritySeparation");
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().kind, ErrorKind::AccessDenied);
  EXPECT_EQ(deleted.error_text(), windows_error_text(win_error::kAccessDenied));
  EXPECT_EQ(*stored(LM, key, "Win32PrioritySeparation"), reg_dword(2));
  // Nothing to remove under a machine key that does not exist is still done.
  EXPECT_TRUE(delete_registry_value(registry(), "HKLM\\SOFTWARE\\Quillbright\\Nowhere", "X").ok());
}

}  // namespace
}  // namespace qb
