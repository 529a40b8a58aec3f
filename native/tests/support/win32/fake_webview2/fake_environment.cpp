/*
 * Fakes the WebView2 environment. It creates controllers, builds web resource responses and
 * reports a browser version. CreateCoreWebView2Controller checks the thread, the handler and the
 * parent at once, then queues the work with run_later, so the host's completed handler is called
 * from the queued task. Each new view and controller is added to the shared lists under
 * views_mutex, where parent_shown and screenshot_views_of find them. The scenario names
 * "controller-fails" and "engine-refuses" switch on the failures a test wants.
 */
#include "fake_browser_parts.h"
#include "fake_resources.h"
#include "fake_settings.h"
#include "page_player.h"
#include "ui_queue.h"
#include "window_watch.h"

namespace qb_fake {

// --- environment ----------------------------------------------------------------

FakeEnvironment::FakeEnvironment(std::wstring user_data_folder) : user_data_folder_(std::move(user_data_folder)) {}

FakeEnvironment::~FakeEnvironment() { log_event("environment_released"); }

HRESULT FakeEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!on_ui_thread()) {
    log_event("wrong_thread", {{"method", "CreateCoreWebView2Controller"}});
    return RPC_E_WRONG_THREAD;
  }
  if (!handler) return E_POINTER;
  if (!IsWindow(parent)) {
    log_event("controller_refused", {{"reason", "parent is not a window"}});
    return E_INVALIDARG;
  }
  std::string window = window_name(parent);
  json facts = window_facts(parent);
  facts["window"] = window;
  log_event("controller_requested", std::move(facts));
  // Holds a reference so the host's handler outlives this call until the queued task runs.
  Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
  // The second view (main's) cannot be made, as when the engine's GPU or
  // renderer process does not start.
  const bool refuse = scenario() == "controller-fails" && ++controllers_asked_ == 2;
  run_later(0, [parent, window, keep, refuse] {
    // The parent may be destroyed between the request and the task. The host then gets
    // ERROR_INVALID_WINDOW_HANDLE and no controller.
    if (!IsWindow(parent)) {
      call_host(keep.get(), HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE),
                static_cast<ICoreWebView2Controller*>(nullptr));
      return;
    }
    if (refuse) {
      log_event("controller_refused", {{"window", window}, {"hresult", "0x8000FFFF"}});
      call_host(keep.get(), E_UNEXPECTED, static_cast<ICoreWebView2Controller*>(nullptr));
      return;
    }
    // The view is listed before its controller is made, and each list is locked separately.
    auto view = Ref<FakeWebView>::adopt(new FakeWebView(parent, window));
    {
      std::lock_guard<std::mutex> lock(views_mutex);
      views.push_back(view);
    }
    auto controller = Ref<FakeController>::adopt(new FakeController(parent, view));
    {
      std::lock_guard<std::mutex> lock(views_mutex);
      controllers.push_back(controller);
    }
    log_event("controller_created", {{"window", window}});
    // Page playback is started before the host receives the controller.
    play_page(view);
    call_host(keep.get(), S_OK, static_cast<ICoreWebView2Controller*>(controller.get()));
  });
  return S_OK;
}

HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
  if (!response) return E_POINTER;
  *response = nullptr;
  // The engine could not make a response with that body.
  if (scenario() == "engine-refuses" && content && contains(current_request_uri, L"/refuse-response")) {
    log_event("response_refused", {{"uri", to_utf8(current_request_uri)}});
    return E_OUTOFMEMORY;
  }
  *response = new Response(content, status, reason ? reason : L"", parse_header_block(headers ? headers : L""));
  return S_OK;
}

HRESULT FakeEnvironment::get_BrowserVersionString(LPWSTR* version) {
  return hand_out(std::wstring(L"143.0.3650.80"), version);
}

HRESULT FakeEnvironment::add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* h,
                                                        EventRegistrationToken* token) {
  return version_handlers_.add(h, token);
}

HRESULT FakeEnvironment::remove_NewBrowserVersionAvailable(EventRegistrationToken token) {
  return version_handlers_.remove(token);
}

}  // namespace qb_fake
