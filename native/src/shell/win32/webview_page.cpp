#include "shell/win32/webview_page.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "util/json_text.h"

#include "platform/win32/win32_util.h"
#include "shell/desktop_origin.h"
#include "shell/download_names.h"
#include "shell/page_bridge_script.h"
#include "shell/page_events.h"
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

// A page failure the program survives: standard error, and a message box
// of the window unless boxes are off. The box opens from the loop, never
// inside the engine's own event.
void report_problem(const std::shared_ptr<WebViewWindow>& window, const PageServices& s, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  say(s.trace, "page problem: " + window->label() + ": " + text);
  if (!s.dialogs) return;
  std::weak_ptr<WebViewWindow> weak = window;
  s.ui->post([weak, text] {
    auto w = weak.lock();
    MessageBoxW(w && w->alive() ? w->handle() : nullptr, win32::to_wide(text).c_str(), L"Quillbright",
                MB_OK | MB_ICONWARNING);
  });
}

// Whether the user is being asked about the window's hung page: the engine
// reports a hang again every few seconds while it lasts, and one question
// is enough until the page has answered or been reloaded.
enum class HangQuestion { none, asked, waiting };

void reload_page(ICoreWebView2* view, const WindowTrace& trace, const std::string& label) {
  say(trace, "page reloaded: " + label);
  view->Reload();
}

// Until the page runs a script again, its hang lasts: the answer of a
// script of nothing tells when it is over.
void wait_for_answer(const std::shared_ptr<WebViewWindow>& window, std::shared_ptr<HangQuestion> hang,
                     const WindowTrace& trace) {
  *hang = HangQuestion::waiting;
  const std::string label = window->label();
  auto answered = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      IID_ICoreWebView2ExecuteScriptCompletedHandler, [hang, trace, label](HRESULT, LPCWSTR) -> HRESULT {
        if (*hang != HangQuestion::waiting) return S_OK;
        *hang = HangQuestion::none;
        say(trace, "page answered: " + label);
        return S_OK;
      });
  if (FAILED(window->webview()->ExecuteScript(L"0", answered.get()))) *hang = HangQuestion::none;
}

// One question in a box of the window: wait for the page, or reload it
// (losing what it was doing). A page that is only busy is not thrown away
// unasked, and without boxes it is waited for.
void ask_about_hung_page(const std::shared_ptr<WebViewWindow>& window, const PageServices& s,
                         std::shared_ptr<HangQuestion> hang) {
  const std::string label = window->label();
  const std::string text = "The page of the Quillbright window \"" + label +
                           "\" is not responding. It may only be busy.\n\nReload the page? What it was doing is "
                           "lost. Choose No to wait for it.";
  std::fprintf(stderr, "The page of the Quillbright window \"%s\" is not responding.\n", label.c_str());
  std::fflush(stderr);
  *hang = HangQuestion::asked;
  if (!s.dialogs) {
    wait_for_answer(window, hang, s.trace);
    return;
  }
  std::weak_ptr<WebViewWindow> weak = window;
  WindowTrace trace = s.trace;
  // From the loop, after the engine's event has returned.
  const bool posted = s.ui->post([weak, hang, trace, text] {
    auto w = weak.lock();
    if (!w || !w->alive() || !w->webview()) return;
    const int choice = MessageBoxW(w->handle(), win32::to_wide(text).c_str(), L"Quillbright",
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    // The window or its view may have gone while the box waited.
    if (!w->alive() || !w->webview()) return;
    if (choice == IDYES) {
      // The reloaded page runs afresh: a later hang is a new one.
      *hang = HangQuestion::none;
      reload_page(w->webview(), trace, w->label());
    } else {
      say(trace, "page waited for: " + w->label());
      wait_for_answer(w, hang, trace);
    }
  });
  if (!posted) *hang = HangQuestion::none;
}

void configure(ICoreWebView2* view) {
  ComRef<ICoreWebView2Settings> settings;
  if (FAILED(view->get_Settings(settings.put())) || !settings) return;
  settings->put_IsScriptEnabled(TRUE);
  settings->put_IsWebMessageEnabled(TRUE);
  // The engine's own boxes belong to no window of ours: under an elevated
  // program they can open behind it or not at all. ScriptDialogOpening
  // shows them as message boxes of the window instead.
  settings->put_AreDefaultScriptDialogsEnabled(FALSE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  // A program, not a browser: no "Back", "Reload" or "Save as" menu, and no
  // print, save, find or reload keys.
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  if (auto keys = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
    keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
  }
}

// Sets `answer` as the response; when the engine cannot make it, a bare 500
// instead. An event left without a response would let the request go on to
// the network, and the app origin's host name is the local machine itself.
void respond(ICoreWebView2WebResourceRequestedEventArgs* args, ICoreWebView2Environment* environment,
             const WebResourceAnswer& answer, const WindowTrace& trace) {
  ComRef<IStream> body = ComRef<IStream>::adopt(SHCreateMemStream(
      reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size())));
  ComRef<ICoreWebView2WebResourceResponse> response;
  HRESULT made = E_OUTOFMEMORY;
  if (body) {
    made = environment->CreateWebResourceResponse(body.get(), answer.status, win32::to_wide(answer.reason).c_str(),
                                                  win32::to_wide(answer.headers).c_str(), response.put());
  }
  if (FAILED(made) || !response) {
    const WebResourceAnswer failed = refused_web_resource(500);
    response = ComRef<ICoreWebView2WebResourceResponse>();
    made = environment->CreateWebResourceResponse(nullptr, failed.status, win32::to_wide(failed.reason).c_str(),
                                                  win32::to_wide(failed.headers).c_str(), response.put());
  }
  if (FAILED(made) || !response) {
    say(trace, "request left unanswered: the engine made no response");
    return;
  }
  args->put_Response(response.get());
}

void answer_requests(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  ICoreWebView2* view = window->webview();
  // What is taken here: every address a document of the window asks for
  // (pages, frames, their scripts, styles, images and fetches) and, where
  // the runtime has ICoreWebView2_22, also what shared and service workers
  // ask for. App-origin addresses are answered from the embedded front end,
  // every other address with 404, so none of these reaches the network or
  // a local server. An older runtime lets workers' requests past this
  // filter; the pages start no workers.
  auto view22 = ComRef<ICoreWebView2>::share(view).query<ICoreWebView2_22>(IID_ICoreWebView2_22);
  if (view22) {
    view22->AddWebResourceRequestedFilterWithRequestSourceKinds(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                                                               COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  } else {
    view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }
  const AppContext* context = s.context;
  ComRef<ICoreWebView2Environment> environment = s.environment;
  WindowTrace trace = s.trace;
  EventRegistrationToken token{};
  auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [context, environment, trace](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        ComRef<ICoreWebView2WebResourceRequest> request;
        EngineText uri;
        if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put()))) {
          respond(args, environment.get(), refused_web_resource(500), trace);
          return S_OK;
        }
        respond(args, environment.get(), answer_web_resource(*context, uri.utf8()), trace);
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

// The runs that ended while the window's page was away are told to the
// page shown now, once it has loaded: its listener is there by then.
void tell_unseen_answers(const std::shared_ptr<WebViewWindow>& window, const WindowTrace& trace) {
  if (!window->alive() || !window->webview() || !window->document_loaded()) return;
  for (json& detail : window->take_unseen_answers()) {
    const std::string command = detail.value("command", "");
    const std::wstring script = win32::to_wide(page_event_script(kRunEndedUnseenEvent, detail));
    if (FAILED(window->webview()->ExecuteScript(script.c_str(), nullptr))) {
      // Its engine is going too: the next page is told instead.
      window->keep_unseen_answer(std::move(detail));
      continue;
    }
    say(trace, "page told of a run it did not see end: " + window->label() + " " + command);
  }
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

  std::function<void()> page_done = s.page_done;
  auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [weak, label, trace, page_done](ICoreWebView2* sender,
                                      ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
        BOOL ok = FALSE;
        args->get_IsSuccess(&ok);
        EngineText source;
        sender->get_Source(source.put());
        if (ok) {
          say(trace, "page loaded: " + label + " " + source.utf8());
          if (auto w = weak.lock(); w && w->webview() == sender) {
            w->document_finished_loading();
            tell_unseen_answers(w, trace);
          }
        } else {
          COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
          args->get_WebErrorStatus(&status);
          say(trace, "page failed: " + label + " " + source.utf8() + ": status " + std::to_string(status));
        }
        if (page_done) page_done();
        return S_OK;
      });
  view->add_NavigationCompleted(completed.get(), &token);

  PageServices services = s;
  auto renderer_exits = std::make_shared<int>(0);
  auto hang = std::make_shared<HangQuestion>(HangQuestion::none);
  auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [weak, label, services, renderer_exits, hang](ICoreWebView2* sender,
                                                    ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
        args->get_ProcessFailedKind(&kind);
        say(services.trace, "page process ended: " + label + " kind " + std::to_string(kind));
        auto w = weak.lock();
        if (!w || !w->alive()) return S_OK;
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
          // Every view of the engine is gone with it, and the document it
          // showed: an answer for it is not posted into the dead view.
          w->next_document();
          if (services.engine_ended) {
            services.engine_ended(
                "Quillbright's web engine stopped unexpectedly (its browser process ended), so its windows "
                "cannot go on. Start Quillbright again.");
          }
          return S_OK;
        }
        if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED &&
            kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
          return S_OK;  // a helper process: the engine starts it again itself
        }
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
          if (*hang != HangQuestion::none) {
            say(services.trace, "page still not responding: " + label);
            return S_OK;
          }
          say(services.trace, "page not responding: " + label);
          ask_about_hung_page(w, services, hang);
          return S_OK;
        }
        // The page's process is gone: one reload brings it back; a page
        // that dies again would only die in a loop.
        if (++*renderer_exits == 1) {
          // A hang waited for is over with the process; a question still
          // open stays the one question.
          if (*hang == HangQuestion::waiting) *hang = HangQuestion::none;
          reload_page(sender, services.trace, label);
          return S_OK;
        }
        report_problem(w, services,
                       "The page of the Quillbright window \"" + label +
                           "\" stopped again after it was reloaded. Close Quillbright and start it again.");
        return S_OK;
      });
  view->add_ProcessFailed(failed.get(), &token);
}

void show_page_dialogs(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  ICoreWebView2* view = window->webview();
  std::weak_ptr<WebViewWindow> weak = window;
  std::shared_ptr<UiThread> ui = s.ui;
  const bool dialogs = s.dialogs;
  const std::string label = window->label();
  WindowTrace trace = s.trace;
  EventRegistrationToken token{};
  auto handler = make_handler<ICoreWebView2ScriptDialogOpeningEventHandler>(
      IID_ICoreWebView2ScriptDialogOpeningEventHandler,
      [weak, ui, dialogs, label, trace](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) -> HRESULT {
        COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
        args->get_Kind(&kind);
        auto message = std::make_shared<EngineText>();
        args->get_Message(message->put());
        auto default_text = std::make_shared<EngineText>();
        args->get_DefaultText(default_text->put());
        ComRef<ICoreWebView2Deferral> deferral;
        args->GetDeferral(deferral.put());
        auto keep = ComRef<ICoreWebView2ScriptDialogOpeningEventArgs>::share(args);
        say(trace, "page dialog: " + label + " kind " + std::to_string(kind));
        // The box runs its own loop; opened from ours, after the event has
        // returned, the engine is not held inside its callback meanwhile.
        const bool posted = ui->post([weak, dialogs, kind, message, default_text, keep, deferral] {
          auto w = weak.lock();
          bool accepted = false;
          if (dialogs && w && w->alive()) {
            std::wstring text = message->wide();
            if (kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD) text = L"Leave this page?";
            const UINT type = kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT ? MB_OK | MB_ICONINFORMATION
                                                                             : MB_OKCANCEL | MB_ICONQUESTION;
            accepted = MessageBoxW(w->handle(), text.c_str(), L"Quillbright", type) == IDOK;
          }
          if (accepted) {
            // A message box takes no text: a prompt answers its default.
            if (kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT) keep->put_ResultText(default_text->wide().c_str());
            keep->Accept();
          }
          if (deferral) deferral->Complete();
        });
        if (!posted && deferral) deferral->Complete();
        return S_OK;
      });
  view->add_ScriptDialogOpening(handler.get(), &token);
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
        WindowTrace trace = services.trace;
        auto answer = [weak, ui, trace](PageAnswer done) {
          ui->post([weak, trace, done = std::move(done)] {
            auto w = weak.lock();
            if (!w || !w->alive()) return;
            if (!w->webview() || w->document_number() != done.document_number) {
              // The page that asked is gone. A run's answer is what the
              // user would otherwise never learn: the next page is told.
              if (!kept_for_next_page(done.command)) return;
              say(trace, "answer kept for the next page: " + w->label() + " " + done.command);
              w->keep_unseen_answer(run_ended_unseen_detail(done.command, done.outcome));
              tell_unseen_answers(w, trace);
              return;
            }
            say(trace, "command answered: " + w->label() + " " + done.command + (done.outcome.ok ? " ok" : " error"));
            const std::string reply = page_reply_message(done.id, done.document_token, done.outcome);
            w->webview()->PostWebMessageAsString(win32::to_wide(reply).c_str());
          });
        };
        receive_page_message_after_start(*services.gate, *services.context, services.commands, kWebView2AppOrigin,
                                         sender, text.utf8(), std::move(answer), services.trace);
        return S_OK;
      });
  view->add_WebMessageReceived(handler.get(), &token);
}

// The page started the download and waits on nothing: a failure is sent
// to it as a DOM event, which the front end shows as a notice.
void tell_page_download_failed(const std::weak_ptr<WebViewWindow>& weak, const std::string& name,
                               const std::string& reason) {
  auto w = weak.lock();
  if (!w || !w->alive() || !w->webview()) return;
  const std::string script = page_event_script(kDownloadFailedEvent, {{"name", name}, {"reason", reason}});
  w->webview()->ExecuteScript(win32::to_wide(script).c_str(), nullptr);
}

void save_downloads(const std::shared_ptr<WebViewWindow>& window, const PageServices& s) {
  auto view4 = ComRef<ICoreWebView2>::share(window->webview()).query<ICoreWebView2_4>(IID_ICoreWebView2_4);
  if (!view4) return;
  WindowTrace trace = s.trace;
  std::weak_ptr<WebViewWindow> weak = window;
  EventRegistrationToken token{};
  auto handler = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [trace, weak](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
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
          tell_page_download_failed(weak, name, "no free file name in the Downloads folder");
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
              [trace, shown, name, weak](ICoreWebView2DownloadOperation* op, IUnknown*) -> HRESULT {
                COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
                op->get_State(&state);
                if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) say(trace, "download saved: " + shown);
                if (state == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED) {
                  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
                  op->get_InterruptReason(&reason);
                  say(trace, "download failed: " + shown + ": reason " + std::to_string(reason));
                  tell_page_download_failed(weak, name, "it could not be written to " + shown + " (reason " +
                                                            std::to_string(reason) + ")");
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
  show_page_dialogs(window, services);
  take_messages(window, services);
  save_downloads(window, services);

  PageBridgeValues values;
  values.window_label = window->label();
  values.transport = BridgeTransport::webview2_web_message;
  values.app_origin = std::string(kWebView2AppOrigin.text);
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
