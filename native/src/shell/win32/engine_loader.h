#pragma once
// The WebView2 loader, taken explicitly from the program's own folder: the
// program runs elevated, and a DLL found by the usual search (the current
// folder, PATH) could be a planted one. Only the loader's documented entry
// points are used.
#include <windows.h>

#include <string>

#include "util/result.h"

struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

namespace qb {

inline constexpr const wchar_t* kWebView2LoaderName = L"WebView2Loader.dll";

using CreateEnvironmentWithOptions = HRESULT(STDAPICALLTYPE*)(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);
using GetBrowserVersionString = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

struct WebView2Loader {
  HMODULE module = nullptr;
  CreateEnvironmentWithOptions create_environment = nullptr;
  GetBrowserVersionString browser_version = nullptr;
};

// Restricts the process's DLL search to the program's folder and System32,
// then loads the loader from the program's folder. The error is the text for
// the user: what is missing, and that a reinstall brings it back.
Result<WebView2Loader> load_webview2_loader();

// The installed runtime's version ("120.0.2210.91"); an error when no
// runtime is installed or it cannot be asked.
Result<std::string> installed_runtime_version(const WebView2Loader& loader);

// What the user is told when the program cannot show its windows: the
// runtime it needs, where to get it, and the reason found.
std::string runtime_missing_text(const std::string& reason);

// "0x80070005".
std::string hresult_text(HRESULT hr);

// What the user is told when the engine does not start with `hr`: the
// runtime missing, its data folder (named) refused, or the code itself.
std::string engine_start_failure_text(HRESULT hr, const std::wstring& user_data_folder);

// What the user is told when the engine cannot make the view of `window`.
std::string view_failure_text(const std::string& window, HRESULT hr);

}  // namespace qb
