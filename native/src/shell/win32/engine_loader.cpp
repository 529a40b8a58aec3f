#include "shell/win32/engine_loader.h"

#include <objbase.h>

#include "platform/win32/win32_util.h"

namespace qb {

namespace {

std::string hresult_text(HRESULT hr) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
  return buffer;
}

}  // namespace

Result<WebView2Loader> load_webview2_loader() {
  // For the whole process, before any library is loaded on demand.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  WebView2Loader loader;
  loader.module = LoadLibraryExW(kWebView2LoaderName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (!loader.module) {
    return make_error("WebView2Loader.dll is missing beside the program (error " + std::to_string(GetLastError()) +
                      ")");
  }
  loader.create_environment = reinterpret_cast<CreateEnvironmentWithOptions>(
      reinterpret_cast<void*>(GetProcAddress(loader.module, "CreateCoreWebView2EnvironmentWithOptions")));
  loader.browser_version = reinterpret_cast<GetBrowserVersionString>(
      reinterpret_cast<void*>(GetProcAddress(loader.module, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!loader.create_environment || !loader.browser_version) {
    FreeLibrary(loader.module);
    return make_error("WebView2Loader.dll beside the program lacks the loader's entry points");
  }
  return loader;
}

Result<std::string> installed_runtime_version(const WebView2Loader& loader) {
  LPWSTR version = nullptr;
  const HRESULT hr = loader.browser_version(nullptr, &version);
  if (FAILED(hr)) {
    if (version) CoTaskMemFree(version);
    return make_error("the runtime could not be found (" + hresult_text(hr) + ")");
  }
  if (!version || !*version) {
    if (version) CoTaskMemFree(version);
    return make_error("no WebView2 runtime is installed");
  }
  std::string text = win32::from_wide(version);
  CoTaskMemFree(version);
  return text;
}

std::string runtime_missing_text(const std::string& reason) {
  return "Quillbright cannot open its windows: they need the Microsoft Edge WebView2 Runtime, and " + reason +
         ".\n\nInstall the Evergreen WebView2 Runtime from "
         "https://developer.microsoft.com/microsoft-edge/webview2/ (Windows 11 includes it), then start Quillbright "
         "again.";
}

}  // namespace qb
