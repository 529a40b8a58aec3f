#include "platform/windows_os_names.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(WindowsOsNames, BuildNumberDecidesBetweenTenAndEleven) {
  struct Case {
    WindowsVersionValues in;
    std::optional<std::string> name;
    std::string version;
    std::optional<std::string> kernel;
  };
  const Case cases[] = {
      {{"Windows 10 Pro", "22631", 10}, "Windows 11 Pro", "11 (22631)", "22631"},
      {{"Windows 10 Pro", "19045", 10}, "Windows 10 Pro", "10 (19045)", "19045"},
      {{"Windows 10 Home Windows 10 X", "22000", std::nullopt}, "Windows 11 Home Windows 11 X", "11 (22000)", "22000"},
      {{"Windows 10", "26100", 10}, "Windows 10", "11 (26100)", "26100"},  // no space after the 10
      {{std::nullopt, "22631", 10}, std::nullopt, "11 (22631)", "22631"},
      {{"Windows 10 Pro", std::nullopt, std::nullopt}, "Windows 10 Pro", "0 ()", std::nullopt},
      {{"Windows 10 Pro", "2263a", 10}, "Windows 10 Pro", "10 (2263a)", "2263a"},
  };
  for (const auto& c : cases) {
    const auto n = windows_os_names(c.in);
    EXPECT_EQ(n.long_name, c.name);
    EXPECT_EQ(n.version, c.version);
    EXPECT_EQ(n.kernel, c.kernel);
  }
}

}  // namespace
}  // namespace qb
