#include "platform/sim/cleanup/sim_cleanup.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/sim_test_machine.h"

namespace qb {
namespace {

using test::SimTestMachine;
using test::SimTestMachineOptions;

std::string powershell(Machine& m, const std::string& script) {
  auto ran = m.processes->run(ProcessRequest{"powershell", {"-NoProfile", "-Command", script}});
  EXPECT_TRUE(ran.ok() && ran->exit_code == 0);
  return ran.ok() ? ran->stdout_bytes : "";
}

constexpr const char* kContentsScript =
    "$items = (New-Object -ComObject Shell.Application).Namespace(0xA).Items(); if ($items) { $m = $items | "
    "Measure-Object Size -Sum; $m.Count; $m.Sum } else { 0; 0 }";

TEST(SimCleanup, AFreshMachineCarriesLeftoversOfRealisticSize) {
  SimTestMachine sim(test::seeded_machine());
  auto& fs = *sim.machine().files;
  auto cbs = fs.metadata("C:\\WINDOWS\\Logs\\CBS\\CBS.log");
  ASSERT_TRUE(cbs.ok()) << cbs.error_text();
  EXPECT_EQ(cbs->length, 412876u);
  auto thumbs = fs.metadata("C:\\Users\\User\\AppData\\Local\\Microsoft\\Windows\\Explorer\\thumbcache_256.db");
  ASSERT_TRUE(thumbs.ok());
  EXPECT_EQ(thumbs->length, 786432u);
}

TEST(SimCleanup, ARestartDoesNotRefillCleanedFolders) {
  SimTestMachine sim(test::seeded_machine());
  const std::string log = "C:\\Windows\\Logs\\DISM\\dism.log";
  ASSERT_TRUE(sim.machine().files->remove_file("C:\\Windows\\Logs", log).ok());
  auto again = sim.reopen();
  EXPECT_FALSE(again->files->metadata(log).ok());
}

TEST(SimCleanup, TheRecycleBinScriptsMeasureAndEmptyIt) {
  SimTestMachine sim(test::seeded_machine());
  EXPECT_EQ(powershell(sim.machine(), kContentsScript), "3\r\n4767232\r\n");
  EXPECT_EQ(powershell(sim.machine(), "Clear-RecycleBin -Force -ErrorAction SilentlyContinue; Write-Output ok"),
            "ok\r\n");
  EXPECT_EQ(powershell(sim.machine(), kContentsScript), "0\r\n0\r\n");
}

}  // namespace
}  // namespace qb
