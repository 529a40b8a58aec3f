#pragma once
// The fake browser: an environment, its controllers and their web views,
// implementing what the host calls of the SDK's interfaces and logging it.
// The played page (page_player.h) drives a web view through `FakeWebView`'s
// own methods, as the real engine would: it asks for resources, starts
// navigations, opens windows, asks for permissions and posts messages.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com_support.h"
#include "fake_log.h"
#include "webview2_stubs.h"

namespace qb_fake {

// True on the thread that created the environment, the host's UI thread.
bool on_ui_thread();
void set_ui_thread();

// A resource answer as the played browser received it.
struct Answer {
  bool filtered = false;  // some filter of the host matched the address
  bool answered = false;  // the host set a response
  int status = 0;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Case-insensitive; "" when absent.
  std::string header(const std::string& name) const;
  json to_json() const;
};

// A message the host posted to a page, or a script it ran there.
struct PagePost {
  enum class Kind { json, string, script } kind;
  std::string text;
};

class FakeWebView;

class FakeEnvironment final : public Unknown<Stub_ICoreWebView2Environment> {
 public:
  explicit FakeEnvironment(std::wstring user_data_folder);
  // Logged, so a test sees that the host let go of the engine.
  ~FakeEnvironment() override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* h,
                                                           EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) override;

 private:
  std::wstring user_data_folder_;
  int controllers_asked_ = 0;
  EventHandlers<ICoreWebView2NewBrowserVersionAvailableEventHandler> version_handlers_;
};

// Where a request comes from, as the engine tells its filters apart: a
// filter added without source kinds sees documents' requests only.
enum class RequestSource { document, shared_worker, service_worker };

class FakeWebView final : public Unknown<Stub_ICoreWebView2_22> {
 public:
  FakeWebView(HWND parent, std::string window);
  // The "no-view22" scenario plays a runtime older than ICoreWebView2_22.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  HRESULT STDMETHODCALLTYPE Reload() override;

  // --- what the host calls ---
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* h,
                                              EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                        EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* h,
                                                    EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* h,
                                                    EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* h,
                                                     EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                                                     EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri,
                                                          const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                             const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* h,
                                                     EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* h,
                                                 EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken t) override;

  // --- what the played page and the controller do ---
  const std::string& window() const { return window_; }
  HWND parent() const { return parent_; }
  bool closed() const { return closed_; }
  void close();
  // The number of the document now shown (1 for the first), 0 before any.
  int document() const { return document_; }
  std::string source() const { return to_utf8(source_); }
  // Handlers the host registered, by event name, for the log.
  json handler_counts() const;

  // The engine's own navigation of the top frame (a link, a script):
  // NavigationStarting, then the document load unless the host cancels.
  void navigate_from_page(const std::wstring& uri);
  // Asks the host about a navigation without carrying it out: whether it
  // cancels NavigationStarting (frame: FrameNavigationStarting) for `uri`.
  // Answers -1 when no handler is registered.
  int probe_navigation(const std::wstring& uri, bool frame);
  json probe_new_window(const std::wstring& uri);
  json probe_permission(const std::wstring& uri, COREWEBVIEW2_PERMISSION_KIND kind);
  // A resource request of the page; `done` gets the answer once the host's
  // handlers (and any deferral they took) are done.
  void request(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
               std::function<void(const Answer&)> done, RequestSource source = RequestSource::document);
  // The engine's ProcessFailed of `kind`; the browser process's takes every
  // view with it.
  void fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // A hung page runs no script: the host's ExecuteScript completes once it
  // runs again (or has been reloaded, which starts a fresh renderer).
  void set_hung(bool hung);
  bool hung() const { return hung_; }
  // alert/confirm/prompt of the page: `done` gets whether the host
  // accepted and the result text, once its handlers and deferrals are done.
  void open_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& message,
                          std::function<void(const json&)> done);
  // window.chrome.webview.postMessage from a document of `source`:
  // `as_string` when the page posted a string (the message is then its JSON
  // text), else `message_json` is the posted value as JSON.
  void post_from_page(const std::wstring& source, const std::string& message_json, bool as_string,
                      const std::string& string_value);
  // A download the page starts (a blob link named `name`): the engine
  // suggests the user's Downloads folder, the host may move or cancel it,
  // and the engine then writes `content` to the path chosen, never over an
  // existing file. `done` gets the path written ("" when none).
  void download_from_page(const std::wstring& name, const std::string& content,
                          std::function<void(const std::wstring&)> done);

  // Called for everything the host posts to the page (replies).
  std::function<void(const PagePost&, int document)> on_post;
  // Called when a document has loaded.
  std::function<void(int document)> on_loaded;

 private:
  HRESULT refuse_off_ui_thread(const char* method);
  void start_navigation(std::wstring uri, bool from_host);
  void load_document(const std::wstring& uri, UINT64 navigation);
  void complete_navigation(UINT64 navigation, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);
  bool filter_matches(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, RequestSource source) const;
  void deliver(PagePost post);

  HWND parent_;
  std::string window_;
  bool closed_ = false;
  bool hung_ = false;
  std::vector<Ref<ICoreWebView2ExecuteScriptCompletedHandler>> held_scripts_;
  int document_ = 0;
  UINT64 next_navigation_ = 1;
  std::wstring source_ = L"about:blank";
  Ref<ICoreWebView2Settings> settings_;
  std::vector<std::pair<std::wstring, std::wstring>> scripts_;  // id, text
  int next_script_ = 1;
  struct Filter {
    std::wstring uri;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
    UINT32 kinds;  // COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS
  };
  std::vector<Filter> filters_;

  EventHandlers<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  EventHandlers<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting_;
  EventHandlers<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  EventHandlers<ICoreWebView2SourceChangedEventHandler> source_changed_;
  EventHandlers<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
  EventHandlers<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
  EventHandlers<ICoreWebView2ScriptDialogOpeningEventHandler> script_dialog_opening_;
  EventHandlers<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  EventHandlers<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
  EventHandlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  EventHandlers<ICoreWebView2DocumentTitleChangedEventHandler> document_title_changed_;
  EventHandlers<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
  EventHandlers<ICoreWebView2WindowCloseRequestedEventHandler> window_close_requested_;
  EventHandlers<ICoreWebView2DownloadStartingEventHandler> download_starting_;
};

class FakeController final : public Unknown<Stub_ICoreWebView2Controller2> {
 public:
  FakeController(HWND parent, Ref<FakeWebView> view);
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoom) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* h, EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* h, EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                                      EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken t) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override;

  // What a screenshot of the parent window would show of the view.
  json screenshot() const;
  // The parent window has just come on screen.
  void parent_shown();
  HWND parent() const { return parent_; }
  bool closed() const { return view_->closed(); }

 private:
  HWND parent_;
  Ref<FakeWebView> view_;
  // The engine makes its views visible.
  BOOL visible_ = TRUE;
  // The engine's trap, as a state: a view that was visible while its parent
  // window was hidden (made so, or still visible when the parent comes on
  // screen) may stay blank, and hiding and showing it does not always cure
  // it; here it never draws again.
  bool blank_ = false;
  RECT bounds_{};
  double zoom_ = 1.0;
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
  EventHandlers<ICoreWebView2MoveFocusRequestedEventHandler> move_focus_;
  EventHandlers<ICoreWebView2FocusChangedEventHandler> got_focus_;
  EventHandlers<ICoreWebView2FocusChangedEventHandler> lost_focus_;
  EventHandlers<ICoreWebView2AcceleratorKeyPressedEventHandler> accelerator_;
};

// Every web view made so far, for the played page; closed ones stay listed.
std::vector<Ref<FakeWebView>> all_web_views();

// Logs a screenshot of each open view of `parent` ("screenshot").
void screenshot_views_of(HWND parent, const char* moment);

// Tells the open views of `parent` that it has just come on screen.
void parent_shown(HWND parent);

}  // namespace qb_fake
