#include "shell/win32/engine_loader.h"

#include <objbase.h>

#include "platform/win32/win32_util.h"

namespace qb {

std::string hresult_text(HRESULT hr) {
  char buffer[16];
  snprintf(buffer, sizeof buffer, "0x%08lX", static_cast<unsigned long>(hr));
  return buffer;
}

Result<WebView2Loader> load_webview2_loader() {
  // For the whole process, before any library is loaded on demand.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  WebView2Loader loader;
  loader.module = LoadLibraryExW(kWebView2LoaderName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (!loader.module) {
    return make_error("Quillbright cannot open its windows: WebView2Loader.dll is missing beside the program (error " +
                      std::to_string(GetLastError()) + "). Reinstall Quillbright.");
  }
  loader.create_environment = reinterpret_cast<CreateEnvironmentWithOptions>(
      reinterpret_cast<void*>(GetProcAddress(loader.module, "CreateCoreWebView2EnvironmentWithOptions")));
  loader.browser_version = reinterpret_cast<GetBrowserVersionString>(
      reinterpret_cast<void*>(GetProcAddress(loader.module, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!loader.create_environment || !loader.browser_version) {
    FreeLibrary(loader.module);
    return make_error(
        "Quillbright cannot open its windows: WebView2Loader.dll beside the program lacks the loader's entry points. "
        "Reinstall Quillbright.");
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

namespace qb {

std::string engine_start_failure_text(HRESULT hr, const std::wstring& user_data_folder) {
  // What the loader answers when no runtime is installed, or only a broken
  // one.
  if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
    return runtime_missing_text("it could not be started (" + hresult_text(hr) + ")");
  }
  if (hr == E_ACCESSDENIED || hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) ||
      hr == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)) {
    return "Quillbright cannot open its windows: access to the folder where its web engine keeps its data was "
           "denied (" + hresult_text(hr) + "):\n\n" + win32::from_wide(user_data_folder) +
           "\n\nMake sure that folder can be written to and is not in use by another copy of Quillbright, then "
           "start Quillbright again.";
  }
  return "Quillbright cannot open its windows: the Microsoft Edge WebView2 engine failed to start (" +
         hresult_text(hr) + ").";
}

std::string view_failure_text(const std::string& window, HRESULT hr) {
  return "Quillbright cannot open its window \"" + window + "\": the WebView2 engine could not create its view (" +
         hresult_text(hr) + ").";
}

}  // namespace qb
