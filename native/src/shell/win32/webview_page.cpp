#include "shell/win32/webview_page.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/win32/win32_util.h"
#include "shell/desktop_origin.h"
#include "shell/download_names.h"
#include "shell/page_bridge_script.h"
#include "shell/page_message_road.h"
#include "shell/win32/web_resource_answer.h"

namespace qb {

namespace {

// A text the engine allocated, freed when it goes.
class EngineText {
 public:
  ~EngineText() {
    if (text_) CoTaskMemFree(text_);
  }
  LPWSTR* put() { return &text_; }
  std::string utf8() const { return text_ ? win32::from_wide(text_) : std::string(); }
  std::wstring wide() const { return text_ ? std::wstring(text_) : std::wstring(); }

 private:
  LPWSTR text_ = nullptr;
};

void say(const WindowTrace& trace, const std::string& line) {
  if (trace) trace(line);
}

std::filesystem::path downloads_folder() {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &path)) && path) {
    folder = std::filesystem::path(path);
  }
  if (path) CoTaskMemFree(path);
  return folder;
}

void configure(ICoreWebView2* view) {
  ComRef<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.put())) || !settings) return;
  settings->put_IsScriptEnabled(TRUE);
  settings->put_IsWebMessageEnabled(TRUE);
  // The pages ask their questions with the engine's own confirm and prompt.
  settings->put_AreDefaultScriptDialogsEnabled(TRUE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
}

void answer_requests(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  ICoreWebView2* view = window->webview();
  // Every address, not only the own origin's: nothing a page asks for goes
  // past the program to the network.
  view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  const AppContext* context = s.context;
  ComRef<ICoreWebView2Environment> environment = s.environment;
  EventRegistrationToken token{};
  auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [context, environment](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        ComRef<ICoreWebView2WebResourceRequest> request;
        if (FAILED(args->get_Request(request.put())) || !request) return S_OK;
        EngineText uri;
        request->get_Uri(uri.put());
        const WebResourceAnswer answer = answer_web_resource(*context, uri.utf8());
        ComRef<IStream> body = ComRef<IStream>::adopt(SHCreateMemStream(
            reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size())));
        ComRef<ICoreWebView2WebResourceResponse> response;
        const HRESULT made = environment->CreateWebResourceResponse(
            body.get(), answer.status, win32::to_wide(answer.reason).c_str(), win32::to_wide(answer.headers).c_str(),
            response.put());
        if (SUCCEEDED(made) && response) args->put_Response(response.get());
        return S_OK;
      });
  view->add_WebResourceRequested(handler.get(), &token);
}

void keep_to_own_origin(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  ICoreWebView2* view = window->webview();
  const std::string label = window->label();
  WindowTrace trace = s.trace;
  EventRegistrationToken token{};
  auto check = [label, trace](ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
    EngineText uri;
    args->get_Uri(uri.put());
    const std::string url = uri.utf8();
    if (is_navigation_allowed(url, kWebView2AppOrigin)) return S_OK;
    say(trace, "navigation refused: " + label + " " + url);
    args->put_Cancel(TRUE);
    return S_OK;
  };
  auto top = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [check](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return check(args); });
  view->add_NavigationStarting(top.get(), &token);
  // Frames inside a page are held to the same rule, so no document of
  // another origin ever runs inside a window.
  auto frames = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [check](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return check(args); });
  view->add_FrameNavigationStarting(frames.get(), &token);

  auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [label, trace](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
        // Handled without a window of ours: the page's window.open gets null.
        args->put_Handled(TRUE);
        say(trace, "new window refused: " + label);
        return S_OK;
      });
  view->add_NewWindowRequested(new_window.get(), &token);

  auto permission = make_handler<ICoreWebView2PermissionRequestedEventHandler>(
      IID_ICoreWebView2PermissionRequestedEventHandler,
      [label, trace](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
        args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        say(trace, "permission refused: " + label);
        return S_OK;
      });
  view->add_PermissionRequested(permission.get(), &token);
}

void follow_documents(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  ICoreWebView2* view = window->webview();
  std::weak_ptr<WebViewWindow> weak = window;
  const std::string label = window->label();
  WindowTrace trace = s.trace;
  EventRegistrationToken token{};
  auto loading = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      IID_ICoreWebView2ContentLoadingEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
        if (auto w = weak.lock()) w->next_document();
        return S_OK;
      });
  view->add_ContentLoading(loading.get(), &token);

  auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [label, trace](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
        BOOL ok = FALSE;
        args->get_IsSuccess(&ok);
        EngineText source;
        sender->get_Source(source.put());
        if (ok) {
          say(trace, "page loaded: " + label + " " + source.utf8());
        } else {
          COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
          args->get_WebErrorStatus(&status);
          say(trace, "page failed: " + label + " " + source.utf8() + ": status " + std::to_string(status));
        }
        return S_OK;
      });
  view->add_NavigationCompleted(completed.get(), &token);

  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [label, trace](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
        args->get_ProcessFailedKind(&kind);
        say(trace, "page process ended: " + label + " kind " + std::to_string(kind));
        return S_OK;
      });
  view->add_ProcessFailed(failed.get(), &token);
}

void take_messages(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  ICoreWebView2* view = window->webview();
  std::weak_ptr<WebViewWindow> weak = window;
  PageServices services = s;
  EventRegistrationToken token{};
  auto handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [weak, services](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        auto window = weak.lock();
        if (!window || !window->alive()) return S_OK;
        EngineText source;
        args->get_Source(source.put());
        EngineText text;
        // A message that is not a string (postMessage of an object) fails
        // here and reads as empty, which the reader refuses.
        args->TryGetWebMessageAsString(text.put());
        PageMessageSender sender{window->label(), source.utf8(), window->document_number()};
        std::shared_ptr<UiThread> ui = services.ui;
        // Called once, on the worker that ran the command: the answer goes
        // back to the UI thread, and only to the document that asked.
        auto answer = [weak, ui](PageAnswer done) {
          ui->post([weak, done = std::move(done)] {
            auto w = weak.lock();
            if (!w || !w->alive() || !w->webview() || w->document_number() != done.document_number) return;
            const std::string reply = page_reply_message(done.id, done.document_token, done.outcome);
            w->webview()->PostWebMessageAsString(win32::to_wide(reply).c_str());
          });
        };
        receive_page_message(*services.context, *services.dispatcher, kWebView2AppOrigin, sender, text.utf8(),
                             std::move(answer), services.trace);
        return S_OK;
      });
  view->add_WebMessageReceived(handler.get(), &token);
}

void save_downloads(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  auto view4 = ComRef<ICoreWebView2>::share(window->webview()).query<ICoreWebView2_4>(IID_ICoreWebView2_4);
  if (!view4) return;
  WindowTrace trace = s.trace;
  EventRegistrationToken token{};
  auto handler = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [trace](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
        // Saved without the engine's download bubble, as on the other
        // platforms.
        args->put_Handled(TRUE);
        EngineText suggested;
        args->get_ResultFilePath(suggested.put());
        const std::string name =
            safe_download_name(win32::from_wide(std::filesystem::path(suggested.wide()).filename().wstring()));
        const std::filesystem::path folder = downloads_folder();
        std::optional<std::filesystem::path> target;
        if (!folder.empty()) {
          std::error_code ec;
          std::filesystem::create_directories(folder, ec);
          target = unused_download_path(folder, name, download_name_taken);
        }
        if (!target) {
          say(trace, "download failed: no free name for " + name + " in " + win32::from_wide(folder.wstring()));
          args->put_Cancel(TRUE);
          return S_OK;
        }
        const std::string shown = win32::from_wide(target->wstring());
        args->put_ResultFilePath(target->wstring().c_str());
        say(trace, "download saving: " + shown);
        ComRef<ICoreWebView2DownloadOperation> operation;
        if (SUCCEEDED(args->get_DownloadOperation(operation.put())) && operation) {
          EventRegistrationToken state_token{};
          auto changed = make_handler<ICoreWebView2StateChangedEventHandler>(
              IID_ICoreWebView2StateChangedEventHandler,
              [trace, shown](ICoreWebView2DownloadOperation* op, IUnknown*) -> HRESULT {
                COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
                op->get_State(&state);
                if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) say(trace, "download saved: " + shown);
                if (state == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED) {
                  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
                  op->get_InterruptReason(&reason);
                  say(trace, "download failed: " + shown + ": reason " + std::to_string(reason));
                }
                return S_OK;
              });
          operation->add_StateChanged(changed.get(), &state_token);
        }
        return S_OK;
      });
  view4->add_DownloadStarting(handler.get(), &token);
}

}  // namespace

void open_page(const std::shared_ptr<WebViewWindow>& window, const PageServices& services) {
  ICoreWebView2* view = window->webview();
  if (!view) return;
  configure(view);
  answer_requests(window, services);
  keep_to_own_origin(window, services);
  follow_documents(window, services);
  take_messages(window, services);
  save_downloads(window, services);

  PageBridgeValues values;
  values.window_label = window->label();
  values.transport = BridgeTransport::webview2_web_message;
  const std::wstring script = win32::to_wide(page_bridge_script(values));
  const std::wstring url = win32::to_wide(app_page_url(window->definition().url, kWebView2AppOrigin));
  std::weak_ptr<WebViewWindow> weak = window;
  WindowTrace trace = services.trace;
  // The script is added asynchronously; the page loads once it is in, so
  // even the first document has the bridge before its own scripts run.
  auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
      [weak, url, trace](HRESULT result, LPCWSTR) -> HRESULT {
        auto w = weak.lock();
        if (!w || !w->alive() || !w->webview()) return S_OK;
        if (FAILED(result)) say(trace, "bridge script refused: " + w->label());
        w->webview()->Navigate(url.c_str());
        return S_OK;
      });
  view->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
}

}  // namespace qb
