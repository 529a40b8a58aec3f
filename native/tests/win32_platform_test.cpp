// The Win32 implementations that have no POSIX twin to share a contract
// with: token elevation, environment and known folders, clocks, identifiers,
// name resolution, system information, the registry view and the System32
// tool folder. Built for Windows only; run under Wine here.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/win32/win32_basics.h"
#include "platform/win32/win32_process_runner.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_system_info_reader.h"
#include "platform/win32/win32_util.h"
#include "support/native_platform.h"

namespace qb {
namespace {

namespace fs = std::filesystem;

TEST(Win32Elevation, ReadsTheProcessToken) {
  // Wine gives its programs an administrator's elevated token, as the
  // program itself runs on Windows.
  EXPECT_TRUE(Win32Elevation().is_elevated());
}

TEST(Win32Environment, VariablesIgnoreCaseAndMissingOrBrokenOnesAreNone) {
  Win32Environment env;
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QB_TEST_VARIABLE", L"caf\u00E9 \u2713"));
  EXPECT_EQ(env.variable("qb_test_variable"), "caf\xC3\xA9 \xE2\x9C\x93");
  const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QB_TEST_VARIABLE", broken));
  EXPECT_EQ(env.variable("QB_TEST_VARIABLE"), std::nullopt);
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QB_TEST_VARIABLE", nullptr));
  EXPECT_EQ(env.variable("QB_TEST_VARIABLE"), std::nullopt);
  // Longer than the first buffer the lookup tries.
  const std::wstring long_value(5000, L'x');
  ASSERT_TRUE(::SetEnvironmentVariableW(L"QB_TEST_VARIABLE", long_value.c_str()));
  EXPECT_EQ(env.variable("QB_TEST_VARIABLE"), std::string(5000, 'x'));
  ::SetEnvironmentVariableW(L"QB_TEST_VARIABLE", nullptr);
}

TEST(Win32Environment, KnownFoldersExistAndTheTempPathEndsWithABackslash) {
  Win32Environment env;
  for (auto folder : {env.roaming_app_data(), env.local_app_data(), env.user_profile(), env.windows_folder()}) {
    ASSERT_TRUE(folder.ok()) << folder.error_text();
    EXPECT_TRUE(fs::is_directory(fs::path(win32::to_wide(*folder)))) << *folder;
  }
  EXPECT_TRUE(fs::is_directory(fs::path(win32::to_wide(*env.windows_folder())) / "system32"));
  auto temp = env.temp_path();
  ASSERT_TRUE(temp.ok()) << temp.error_text();
  ASSERT_FALSE(temp->empty());
  EXPECT_EQ(temp->back(), '\\');
  // A process that does not run as SYSTEM gets what its variables say.
  EXPECT_EQ(*temp, temp_path_from_variables([&](const std::string& name) { return env.variable(name); },
                                            *env.windows_folder()));
}

TEST(Win32Clock, FiletimeAndUtcAgree) {
  Win32Clock clock;
  const uint64_t from_utc = filetime_from_utc(clock.utc_now());
  const uint64_t filetime = clock.filetime_now();
  const uint64_t apart = filetime > from_utc ? filetime - from_utc : from_utc - filetime;
  EXPECT_LT(apart, 10'000'000u);  // one second in 100 ns steps
  const auto before = clock.monotonic_now();
  clock.sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(clock.monotonic_now() - before, std::chrono::milliseconds(15));
}

TEST(Win32UuidGenerator, RandomVersionFourIdentifiers) {
  Win32UuidGenerator uuids;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = uuids.new_uuid_v4();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(Win32NameResolver, LoopbackNamesAndBadPorts) {
  Win32NameResolver names;
  EXPECT_EQ(*names.resolve("127.0.0.1:80"), std::vector<std::string>{"127.0.0.1:80"});
  auto v6 = names.resolve("[::1]:443");
  ASSERT_TRUE(v6.ok()) << v6.error_text();
  EXPECT_EQ(*v6, std::vector<std::string>{"[::1]:443"});
  for (const char* bad : {"127.0.0.1", "127.0.0.1:http", "127.0.0.1:65536"}) {
    auto r = names.resolve(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error_text(), "invalid socket address");
  }
}

TEST(Win32SystemInfoReader, ReadsProcessorsMemoryVolumesAndTheWindowsNames) {
  auto registry = std::make_shared<Win32Registry>();
  Win32SystemInfoReader info(registry);
  const uint32_t count = info.logical_processor_count();
  ASSERT_GT(count, 0u);
  info.refresh_processors();
  info.refresh_processors();
  const auto processors = info.processors();
  ASSERT_EQ(processors.size(), count);
  for (const auto& p : processors) {
    EXPECT_GE(p.usage_percent, 0.0f);
    EXPECT_LE(p.usage_percent, 100.0f);
  }
  info.refresh_memory();
  const MemoryReading memory = info.memory();
  EXPECT_GT(memory.total_bytes, 0u);
  EXPECT_LE(memory.available_bytes, memory.total_bytes);
  bool system_drive = false;
  for (const auto& v : info.volumes()) {
    EXPECT_LE(v.free_bytes, v.total_bytes) << v.mount_point;
    system_drive |= v.mount_point == "C:\\" && !v.removable;
  }
  EXPECT_TRUE(system_drive);
  // "{major} ({build})" from the values Windows keeps in the registry.
  const std::string version = info.os_version();
  const auto build = info.kernel_version();
  ASSERT_TRUE(build.has_value());
  EXPECT_TRUE(version.ends_with(" (" + *build + ")")) << version;
  EXPECT_TRUE(info.os_long_name().has_value());
}

// The program is a 64-bit process and passes no view flag, so it reads and
// writes the 64-bit view, never the 32-bit programs' copy.
TEST(Win32Registry, WritesLandInTheNativeSixtyFourBitView) {
  auto scratch = test::make_scratch_registry();
  const std::string path = scratch->base() + "\\View";
  auto k = scratch->registry().create_key(RegistryHive::LocalMachine, path, RegistryAccess::AllAccess);
  ASSERT_TRUE(k.ok()) << k.error_text();
  ASSERT_TRUE((*k)->set_value("Level", reg_dword(38)).ok());
  const std::wstring wide = win32::to_wide(path);
  HKEY raw = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &raw), ERROR_SUCCESS);
  ::RegCloseKey(raw);
  EXPECT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &raw), ERROR_FILE_NOT_FOUND);
}

TEST(Win32ProcessRunner, ToolsComeFromSystem32ByTheirBareName) {
  auto scratch = test::make_scratch_registry();
  auto k = scratch->registry().create_key(RegistryHive::CurrentUser, scratch->base(), RegistryAccess::AllAccess);
  ASSERT_TRUE(k.ok());
  ASSERT_TRUE((*k)->set_value("Marker", reg_sz("found by reg.exe")).ok());
  Win32ProcessRunner runner;
  auto r = runner.run({"reg", {"query", "HKCU\\" + scratch->base(), "/v", "Marker"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(r->exit_code, 0u);
  EXPECT_NE(r->stdout_bytes.find("found by reg.exe"), std::string::npos) << r->stdout_bytes;
  // Anything but a bare name could start a program from elsewhere.
  for (const char* program : {"C:\\Windows\\System32\\reg", "..\\reg", "sub/reg", "c:reg", ""}) {
    auto refused = runner.run({program, {"/?"}});
    ASSERT_FALSE(refused.ok()) << program;
    EXPECT_EQ(refused.error_text(), win32::error_text(ERROR_FILE_NOT_FOUND));
  }
}

TEST(WindowsToolPath, PowerShellHasItsOwnFolderAndExeIsNotDoubled) {
  const std::wstring sys = L"C:\\Windows\\System32\\";
  EXPECT_EQ(windows_tool_path(sys, "powercfg"), L"C:\\Windows\\System32\\powercfg.exe");
  EXPECT_EQ(windows_tool_path(sys, "ping.EXE"), L"C:\\Windows\\System32\\ping.exe");
  EXPECT_EQ(windows_tool_path(sys, "PowerShell"), L"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
}

}  // namespace
}  // namespace qb
