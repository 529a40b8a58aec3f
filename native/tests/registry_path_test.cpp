#include <gtest/gtest.h>

#include "support/registry_hives.h"
#include "tweaks/registry_path.h"

namespace qb {
namespace {

struct PathCase {
  const char* path;
  const char* sub_key;
  RegistryHive read_hive;
  RegistryHive write_hive;
};

using test::CU;
using test::LM;

TEST(RegistryPath, SplitsHiveAndSubKey) {
  const PathCase cases[] = {
      {"HKLM\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
       "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", LM, LM},
      {"HKLM:\\SYSTEM\\CurrentControlSet\\Control\\PriorityControl",
       "SYSTEM\\CurrentControlSet\\Control\\PriorityControl", LM, LM},
      {"HKCU\\Control Panel\\Desktop", "Control Panel\\Desktop", CU, CU},
      {"HKCU:\\Control Panel\\Desktop", "Control Panel\\Desktop", CU, CU},
      // Repeated prefixes and leading backslashes all go.
      {"HKLM\\HKLM\\\\\\Software", "Software", LM, LM},
      {"HKLM:\\HKCU\\Software", "Software", LM, LM},
      // Without a hive prefix only the backslashes go, and HKCU is taken.
      {"\\\\Software\\Foo", "Software\\Foo", CU, CU},
      {"Software\\Foo", "Software\\Foo", CU, CU},
      // Writes only look at the first four characters.
      {"HKLMSoftware", "HKLMSoftware", CU, LM},
      {"HKL", "HKL", CU, CU},
      {"", "", CU, CU},
      // Case matters in the prefix.
      {"hklm\\Software", "hklm\\Software", CU, CU},
      {"HKEY_LOCAL_MACHINE\\Software", "HKEY_LOCAL_MACHINE\\Software", CU, CU},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry_sub_key(c.path), c.sub_key) << c.path;
    EXPECT_EQ(registry_hive_for_reading(c.path), c.read_hive) << c.path;
    EXPECT_EQ(registry_hive_for_writing(c.path), c.write_hive) << c.path;
  }
}

}  // namespace
}  // namespace qb
