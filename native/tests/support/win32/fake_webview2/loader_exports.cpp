// The two entry points of the loader DLL that the host looks up.
#include <objbase.h>

#include "fake_browser.h"
#include "page_player.h"
#include "program_hooks.h"
#include "ui_queue.h"
#include "window_watch.h"

using namespace qb_fake;

namespace {

const char* apartment_name() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return "none";
  switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
      return "sta";
    case APTTYPE_MTA:
      return "mta";
    default:
      return "other";
  }
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR browser_folder,
                                                                                LPWSTR* version) {
  watch_windows_of_this_thread();
  hook_program_imports();
  log_event("version_asked", {{"browser_folder", to_utf8(browser_folder)}, {"scenario", scenario().name()}});
  if (!version) return E_POINTER;
  *version = nullptr;
  if (scenario() == "no-runtime") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (scenario() == "no-runtime-null") return S_OK;
  return hand_out(std::wstring(L"143.0.3650.80"), version);
}

extern "C" HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  watch_windows_of_this_thread();
  set_ui_thread();
  start_ui_queue();
  // The engine takes its first background colour from the environment.
  wchar_t background[64] = {};
  const DWORD background_length = GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", background, 64);
  log_event("environment_requested", {{"browser_folder", to_utf8(browser_folder)},
                                      {"user_data_folder", to_utf8(user_data_folder)},
                                      {"options", options != nullptr},
                                      {"apartment", apartment_name()},
                                      {"background_env", background_length > 0 && background_length < 64
                                                             ? to_utf8(background) : std::string()}});
  if (!handler) return E_POINTER;
  Ref<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(handler);
  // How the engine's start fails: no runtime, its data folder refused, or
  // anything else.
  HRESULT failure = S_OK;
  if (scenario() == "environment-fails") failure = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (scenario() == "environment-denied") failure = E_ACCESSDENIED;
  if (scenario() == "environment-other") failure = E_FAIL;
  if (FAILED(failure)) {
    run_later(0, [keep, failure] { call_host(keep.get(), failure, static_cast<ICoreWebView2Environment*>(nullptr)); });
    return S_OK;
  }
  auto environment = Ref<FakeEnvironment>::adopt(new FakeEnvironment(user_data_folder ? user_data_folder : L""));
  run_later(0, [keep, environment] {
    log_event("environment_created");
    call_host(keep.get(), S_OK, static_cast<ICoreWebView2Environment*>(environment.get()));
  });
  return S_OK;
}
