// The Windows host's rules that need no engine: window styles and sizes,
// the engine-side form of asset answers, and the UI thread's queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <vector>

#include "platform/win32/win32_util.h"
#include "shell/win32/web_resource_answer.h"
#include "shell/win32/engine_loader.h"
#include "shell/win32/running_copy.h"
#include "shell/win32/win32_ui_thread.h"
#include "shell/win32/window_frame.h"

namespace qb {
namespace {

const WindowDefinition& definition(const AppContext& context, const char* label) {
  const WindowDefinition* d = context.window(label);
  EXPECT_NE(d, nullptr) << label;
  return *d;
}

TEST(Win32WindowFrame, StylesFollowTheDefinitions) {
  const AppContext context = generated_context(AssetTable{});
  const WindowStyles main = window_styles(definition(context, "main"));
  const WindowStyles splash = window_styles(definition(context, "splash"));

  struct Case {
    const char* what;
    bool actual;
    bool expected;
  };
  const Case cases[] = {
      {"main has a title bar", (main.style & WS_CAPTION) == WS_CAPTION, true},
      {"main can be resized", (main.style & WS_THICKFRAME) != 0, true},
      {"main can be minimized", (main.style & WS_MINIMIZEBOX) != 0, true},
      {"main can be maximized", (main.style & WS_MAXIMIZEBOX) != 0, true},
      {"main is not on top", (main.ex_style & WS_EX_TOPMOST) != 0, false},
      {"main has a taskbar button", (main.ex_style & WS_EX_APPWINDOW) != 0, true},
      {"splash is a bare popup", (splash.style & WS_POPUP) != 0, true},
      {"splash has no title bar", (splash.style & WS_CAPTION) != 0, false},
      {"splash cannot be resized", (splash.style & WS_THICKFRAME) != 0, false},
      {"splash has no system menu", (splash.style & WS_SYSMENU) != 0, false},
      {"splash cannot be minimized", (splash.style & WS_MINIMIZEBOX) != 0, false},
      {"splash cannot be maximized", (splash.style & WS_MAXIMIZEBOX) != 0, false},
      {"splash stays on top", (splash.ex_style & WS_EX_TOPMOST) != 0, true},
      {"splash has no taskbar button", (splash.ex_style & WS_EX_TOOLWINDOW) != 0, true},
      {"neither is created visible", ((main.style | splash.style) & WS_VISIBLE) != 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Win32WindowFrame, LogicalSizesScaleWithTheMonitor) {
  struct Case {
    int logical;
    UINT dpi;
    int physical;
  };
  const Case cases[] = {
      {1400, 96, 1400}, {1400, 144, 2100}, {900, 120, 1125}, {500, 168, 875}, {350, 192, 700},
      // A monitor that reports nothing counts as 100 %.
      {1200, 0, 1200},
  };
  for (const auto& c : cases) EXPECT_EQ(scale_for_dpi(c.logical, c.dpi), c.physical) << c.logical << "@" << c.dpi;
}

TEST(Win32WindowFrame, CentredInTheWorkAreaAndNeverAboveOrLeftOfIt) {
  const RECT frame{-8, -31, 8, 8};  // a captioned frame: 16 wider, 39 taller
  const RECT work{0, 0, 1920, 1040};
  const RECT main = centred_window_rect(work, 1400, 900, frame);
  EXPECT_EQ(main.right - main.left, 1416);
  EXPECT_EQ(main.bottom - main.top, 939);
  EXPECT_EQ(main.left, (1920 - 1416) / 2);
  EXPECT_EQ(main.top, (1040 - 939) / 2);

  // A second monitor left of the primary one, with a taskbar on top.
  const RECT left_monitor{-1280, 40, 0, 1024};
  const RECT splash = centred_window_rect(left_monitor, 500, 350, RECT{0, 0, 0, 0});
  EXPECT_EQ(splash.left, -1280 + (1280 - 500) / 2);
  EXPECT_EQ(splash.top, 40 + (984 - 350) / 2);

  // Larger than the work area: as large as it, inside it, so the title bar
  // and the bottom of the page stay reachable.
  struct Case {
    const char* what;
    RECT work;
    int client_width, client_height;
    RECT expected;
  };
  const Case cases[] = {
      {"a 1366 x 768 laptop, taskbar below", {0, 0, 1366, 728}, 1400, 900, {0, 0, 1366, 728}},
      {"150 % on 1920 x 1080", {0, 0, 1920, 1032}, 2100, 1350, {0, 0, 1920, 1032}},
      {"only too high", {0, 0, 1920, 1040}, 1400, 1100, {252, 0, 1668, 1040}},
      {"a monitor left of the primary one", {-1366, 40, 0, 768}, 1400, 900, {-1366, 40, 0, 768}},
      {"no work area read: the wanted size", {0, 0, 0, 0}, 1400, 900, {0, 0, 1416, 939}},
  };
  for (const auto& c : cases) {
    const RECT r = centred_window_rect(c.work, c.client_width, c.client_height, frame);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.what << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
}

TEST(Win32WindowFrame, AWindowOnAnotherMonitorIsCutToItsWorkAreaOnlyWhenItDoesNotFit) {
  struct Case {
    const char* what;
    RECT window;
    RECT work;
    RECT expected;
  };
  const Case cases[] = {
      {"fits: left where the user put it, even across an edge", {1800, 100, 2400, 600}, {1920, 0, 3286, 728},
       {1800, 100, 2400, 600}},
      {"too wide and too high: the whole work area", {1900, 50, 3816, 1288}, {1920, 0, 3286, 728},
       {1920, 0, 3286, 728}},
      {"too high only: kept across, moved up", {2000, 300, 3000, 1300}, {1920, 0, 3286, 728}, {2000, 0, 3000, 728}},
      {"no work area read: unchanged", {0, 0, 4000, 3000}, {0, 0, 0, 0}, {0, 0, 4000, 3000}},
  };
  for (const auto& c : cases) {
    const RECT r = fitted_window_rect(c.window, c.work);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.what << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
}

TEST(Win32WindowFrame, DragLimitsIncludeTheFrameAtTheMonitorsScale) {
  const AppContext context = generated_context(AssetTable{});
  const RECT frame{-8, -31, 8, 8};
  const RECT large{0, 0, 3840, 2100};
  const TrackLimits main = track_limits(definition(context, "main"), 144, frame, large);
  EXPECT_EQ(main.min_size.x, 1800 + 16);
  EXPECT_EQ(main.min_size.y, 1200 + 39);
  EXPECT_EQ(main.max_size.x, 0);  // no largest size
  const TrackLimits splash = track_limits(definition(context, "splash"), 96, RECT{0, 0, 0, 0}, large);
  EXPECT_EQ(splash.min_size.x, 500);
  EXPECT_EQ(splash.max_size.x, 500);
  EXPECT_EQ(splash.max_size.y, 350);

  // A work area that cannot hold the minimum: it is the minimum instead.
  const TrackLimits laptop = track_limits(definition(context, "main"), 96, frame, RECT{0, 0, 1366, 728});
  EXPECT_EQ(laptop.min_size.x, 1200 + 16);
  EXPECT_EQ(laptop.min_size.y, 728);
  const TrackLimits scaled = track_limits(definition(context, "main"), 144, frame, RECT{0, 0, 1920, 1032});
  EXPECT_EQ(scaled.min_size.x, 1816);
  EXPECT_EQ(scaled.min_size.y, 1032);
  const TrackLimits unread = track_limits(definition(context, "main"), 96, frame, RECT{0, 0, 0, 0});
  EXPECT_EQ(unread.min_size.y, 800 + 39);
}

// Two tiny assets, brotli-compressed as the build stores them.
AppContext context_with_assets() {
  const unsigned char shell[] = {0x1b, 0x1a, 0x00, 0xf8, 0x1d, 0xa7, 0xc1, 0x9a, 0x9f, 0x1b, 0x53, 0xc9, 0x56, 0x06, 0x57,
                                 0x3c, 0x73, 0xe5, 0x83, 0x56, 0xba, 0x08, 0x53, 0x18, 0x30, 0x33, 0xd8, 0x71, 0x00};
  const unsigned char script[] = {0x8b, 0x07, 0x80, 0x63, 0x6f, 0x6e, 0x73, 0x6f, 0x6c, 0x65,
                                  0x2e, 0x6c, 0x6f, 0x67, 0x28, 0x31, 0x29, 0x3b, 0x0a, 0x03};
  std::unordered_map<std::string, std::string> files{
      {"/index.html", std::string(reinterpret_cast<const char*>(shell), sizeof shell)},
      {"/assets/index-1a2b3c4d.js", std::string(reinterpret_cast<const char*>(script), sizeof script)},
  };
  return generated_context(AssetTable(std::move(files), {"'sha256-abc='"}, {{"/index.html", {}}}));
}

bool has_line(const std::string& headers, const std::string& line) {
  size_t start = 0;
  while (start <= headers.size()) {
    const size_t end = headers.find("\r\n", start);
    if (headers.substr(start, end == std::string::npos ? std::string::npos : end - start) == line) return true;
    if (end == std::string::npos) return false;
    start = end + 2;
  }
  return false;
}

TEST(Win32WebResources, EveryRequestIsAnsweredAndOnlyTheOwnOriginFromTheAssets) {
  const AppContext context = context_with_assets();
  struct Case {
    const char* url;
    int status;
    const char* type;
    bool has_policy;
    const char* body;
  };
  const Case cases[] = {
      {"http://quillbright.localhost/", 200, "text/html", true, "<!doctype html><p>shell</p>"},
      {"http://quillbright.localhost/splash", 200, "text/html", true, "<!doctype html><p>shell</p>"},
      {"http://quillbright.localhost/no/such/page", 200, "text/html", true, "<!doctype html><p>shell</p>"},
      {"http://quillbright.localhost/assets/index-1a2b3c4d.js?v=1", 200, "text/javascript", false,
       "console.log(1);\n"},
      // Never to the network: other hosts, ports and schemes get a 404.
      {"https://fonts.example.com/css2?family=Inter", 404, "text/plain", false, "Not found"},
      {"http://quillbright.localhost:8080/", 404, "text/plain", false, "Not found"},
      {"https://quillbright.localhost/", 404, "text/plain", false, "Not found"},
      {"http://localhost/", 404, "text/plain", false, "Not found"},
      {"", 404, "text/plain", false, "Not found"},
  };
  for (const auto& c : cases) {
    const WebResourceAnswer a = answer_web_resource(context, c.url);
    EXPECT_EQ(a.status, c.status) << c.url;
    EXPECT_EQ(a.reason, c.status == 200 ? "OK" : "Not Found") << c.url;
    EXPECT_TRUE(has_line(a.headers, std::string("Content-Type: ") + c.type)) << c.url << "\n" << a.headers;
    EXPECT_TRUE(has_line(a.headers, "X-Content-Type-Options: nosniff")) << c.url << "\n" << a.headers;
    EXPECT_TRUE(has_line(a.headers, "Referrer-Policy: no-referrer")) << c.url << "\n" << a.headers;
    EXPECT_EQ(a.headers.find("Content-Security-Policy: ") != std::string::npos, c.has_policy) << c.url;
    EXPECT_EQ(a.body, c.body) << c.url;
  }
  const WebResourceAnswer page = answer_web_resource(context, "http://quillbright.localhost/");
  EXPECT_NE(page.headers.find("script-src 'self' 'unsafe-inline' 'sha256-abc='"), std::string::npos) << page.headers;
}

TEST(Win32WebResources, HeaderValuesCannotSplitIntoNewHeaders) {
  AssetResponse response;
  response.content_type = "text/html";
  response.headers = {{"X-Fine", "yes"}, {"X-Split", "a\r\nSet-Cookie: x=1"}, {"Bad\nName", "v"}};
  const std::string headers = web_resource_headers(response);
  EXPECT_TRUE(has_line(headers, "X-Fine: yes")) << headers;
  EXPECT_EQ(headers.find("Set-Cookie"), std::string::npos) << headers;
  EXPECT_EQ(headers.find("Bad"), std::string::npos) << headers;
}

TEST(Win32RuntimeCheck, TheMessageNamesTheRuntimeAndWhereToGetIt) {
  const std::string text = runtime_missing_text("no WebView2 runtime is installed");
  EXPECT_NE(text.find("Microsoft Edge WebView2 Runtime"), std::string::npos) << text;
  EXPECT_NE(text.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos) << text;
  EXPECT_NE(text.find("no WebView2 runtime is installed"), std::string::npos) << text;
}

// Each way the engine's start fails says what failed and what to do.
TEST(Win32RuntimeCheck, EachStartFailureSaysWhatFailed) {
  const std::wstring folder = L"C:\\Users\\a\\AppData\\Local\\com.quillbright.desktop\\webview2";
  struct Case {
    HRESULT hr;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
       {"Install the Evergreen WebView2 Runtime from https://", "0x80070002"}},
      {E_ACCESSDENIED, {"denied", "C:\\Users\\a\\AppData\\Local\\com.quillbright.desktop\\webview2", "0x80070005"}},
      {HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), {"denied", "webview2", "another copy of Quillbright"}},
      {E_FAIL, {"failed to start", "0x80004005"}},
  };
  for (const auto& c : cases) {
    const std::string text = engine_start_failure_text(c.hr, folder);
    for (const auto& part : c.says) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
  EXPECT_EQ(engine_start_failure_text(E_FAIL, folder).find("webview2"), std::string::npos)
      << "a failure that is not the folder's does not blame it";
  const std::string view = view_failure_text("main", E_UNEXPECTED);
  EXPECT_NE(view.find("\"main\""), std::string::npos) << view;
  EXPECT_NE(view.find("0x8000FFFF"), std::string::npos) << view;
}

TEST(Win32WebResources, ARefusedAnswerHasItsStatusAndNoBody) {
  for (int status : {404, 500}) {
    const WebResourceAnswer a = refused_web_resource(status);
    EXPECT_EQ(a.status, status);
    EXPECT_EQ(a.reason, status == 404 ? "Not Found" : "Internal Server Error");
    EXPECT_TRUE(a.body.empty());
    EXPECT_TRUE(has_line(a.headers, "Cache-Control: no-store")) << a.headers;
  }
}

// Runs the thread's messages until `done` or a second has passed.
bool pump_until(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  MSG message{};
  while (!done() && std::chrono::steady_clock::now() < until) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(Win32UiThread, WorkFromOtherThreadsRunsOnTheLoopThreadAndWaitersGetTheAnswer) {
  Win32UiThread ui;
  if (!ui.ready()) GTEST_SKIP() << "no message-only window here";
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::atomic<bool> answered{false};
  Result<int> answer = make_error("unset");
  std::thread caller([&] {
    answer = call_on_ui<int>(ui, [&]() -> Result<int> {
      EXPECT_EQ(std::this_thread::get_id(), loop_thread);
      return 42;
    });
    answered = true;
  });
  EXPECT_TRUE(pump_until([&] { return answered.load(); }));
  caller.join();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, 42);
  // On the loop thread itself the work runs at once.
  auto direct = call_on_ui<int>(ui, []() -> Result<int> { return 7; });
  ASSERT_TRUE(direct);
  EXPECT_EQ(*direct, 7);
}

TEST(Win32UiThread, AClosedLoopLeavesNoCallerWaiting) {
  Win32UiThread ui;
  if (!ui.ready()) GTEST_SKIP() << "no message-only window here";
  std::atomic<bool> answered{false};
  Result<int> answer = 0;
  std::thread caller([&] {
    answer = call_on_ui<int>(ui, []() -> Result<int> { return 1; });
    answered = true;
  });
  // Let the job be queued, then end the loop without running it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ui.close();
  caller.join();
  EXPECT_TRUE(answered);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error_text(), kUiLoopEndedText);
  EXPECT_FALSE(ui.post([] {}));
}

// What the installer asks the running copy before it closes it: another
// process of the program's own file counts, one of another file does not,
// and one that has ended no longer does.
TEST(Win32RunningCopy, OtherProcessesOfTheProgramsOwnFileAreCounted) {
  const unsigned before = other_processes_of_this_program();
  wchar_t own[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring folder(own);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  // Held before it runs a line: only its file matters.
  auto start_suspended = [](std::wstring program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command_line = L"\"" + program + L"\"";
    EXPECT_TRUE(CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &process))
        << win32::from_wide(program);
    CloseHandle(process.hThread);
    return process.hProcess;
  };
  HANDLE same = start_suspended(own);
  HANDLE other = start_suspended(folder + L"qb-test-child.exe");
  EXPECT_EQ(other_processes_of_this_program(), before + 1);
  for (HANDLE process : {same, other}) {
    if (!process) continue;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
  EXPECT_EQ(other_processes_of_this_program(), before);
}

}  // namespace
}  // namespace qb

namespace qb {
namespace {

std::wstring program_beside_tests() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  return folder + L"quillbright.exe";
}

std::wstring version_string(const std::vector<char>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
  if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"";
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

// The resources Windows and the installer read from the program itself.
TEST(Win32ProgramResources, IconGroupVersionBlockAndManifest) {
  const std::wstring program = program_beside_tests();
  HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr) << "quillbright.exe is built beside the tests";

  // Icon group 32512: six images, 16 to 256 pixels, 32-bit.
  HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(group, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(image, group)));
  ASSERT_NE(bytes, nullptr);
  const int count = bytes[4] | (bytes[5] << 8);
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    const unsigned char* entry = bytes + 6 + 14 * i;
    sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
    EXPECT_EQ(entry[6] | (entry[7] << 8), 32) << "bits of image " << i;
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));

  HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                         SizeofResource(image, manifest));
  for (const char* part : {"requireAdministrator", "uiAccess=\"false\"", "Microsoft.Windows.Common-Controls",
                           "6595b64144ccf1df", "PerMonitorV2"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  FreeLibrary(image);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  // The same identity as the program's own context.
  const AppContext context = generated_context(AssetTable{});
  EXPECT_EQ(version_string(block, L"ProductName"), win32::to_wide(context.product_name));
  EXPECT_EQ(version_string(block, L"ProductVersion"), win32::to_wide(context.version));
  EXPECT_EQ(version_string(block, L"FileVersion"), win32::to_wide(context.version));
  EXPECT_EQ(version_string(block, L"FileDescription"), L"Quillbright");
  EXPECT_EQ(version_string(block, L"CompanyName"), L"quillbright");
}

}  // namespace
}  // namespace qb
