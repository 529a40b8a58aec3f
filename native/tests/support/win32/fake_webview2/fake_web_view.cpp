#include "fake_browser_parts.h"
#include "fake_downloads.h"
#include "fake_navigation.h"
#include "fake_resources.h"
#include "fake_settings.h"
#include "page_player.h"
#include "ui_queue.h"
#include "window_watch.h"

namespace qb_fake {

// --- web view -------------------------------------------------------------------

FakeWebView::FakeWebView(HWND parent, std::string window)
    : parent_(parent), window_(std::move(window)), settings_(Ref<ICoreWebView2Settings>::adopt(new Settings(window_))) {}

HRESULT FakeWebView::QueryInterface(REFIID riid, void** out) {
  if (scenario() == "no-view22" && IsEqualIID(riid, IID_ICoreWebView2_22)) {
    if (out) *out = nullptr;
    note_refused_interface("ICoreWebView2_22 (an older runtime)", riid);
    return E_NOINTERFACE;
  }
  return Unknown<Stub_ICoreWebView2_22>::QueryInterface(riid, out);
}

HRESULT FakeWebView::refuse_off_ui_thread(const char* method) {
  log_event("wrong_thread", {{"method", method}, {"window", window_}});
  return RPC_E_WRONG_THREAD;
}

#define QB_FAKE_VIEW_CALL(method)                               \
  do {                                                          \
    if (!on_ui_thread()) return refuse_off_ui_thread(method);   \
    if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); \
  } while (0)

void FakeWebView::close() {
  closed_ = true;
  // The engine drops its handlers with the web view.
  navigation_starting_.clear();
  frame_navigation_starting_.clear();
  content_loading_.clear();
  source_changed_.clear();
  navigation_completed_.clear();
  permission_requested_.clear();
  script_dialog_opening_.clear();
  process_failed_.clear();
  web_message_received_.clear();
  new_window_requested_.clear();
  document_title_changed_.clear();
  web_resource_requested_.clear();
  window_close_requested_.clear();
  download_starting_.clear();
  on_post = nullptr;
  on_loaded = nullptr;
}

json FakeWebView::handler_counts() const {
  return {
      {"NavigationStarting", navigation_starting_.size()},
      {"FrameNavigationStarting", frame_navigation_starting_.size()},
      {"NavigationCompleted", navigation_completed_.size()},
      {"PermissionRequested", permission_requested_.size()},
      {"ScriptDialogOpening", script_dialog_opening_.size()},
      {"ProcessFailed", process_failed_.size()},
      {"WebMessageReceived", web_message_received_.size()},
      {"NewWindowRequested", new_window_requested_.size()},
      {"WebResourceRequested", web_resource_requested_.size()},
      {"WindowCloseRequested", window_close_requested_.size()},
      {"DownloadStarting", download_starting_.size()},
  };
}

HRESULT FakeWebView::get_Settings(ICoreWebView2Settings** settings) {
  if (!settings) return E_POINTER;
  *settings = settings_.get();
  (*settings)->AddRef();
  return S_OK;
}

HRESULT FakeWebView::get_Source(LPWSTR* uri) { return hand_out(source_, uri); }

HRESULT FakeWebView::Navigate(LPCWSTR uri) {
  QB_FAKE_VIEW_CALL("Navigate");
  if (!uri) return E_INVALIDARG;
  log_event("navigate", {{"window", window_}, {"uri", to_utf8(uri)}});
  std::wstring target = uri;
  Ref<FakeWebView> self(this);
  run_later(0, [self, target] { self->start_navigation(target, true); });
  return S_OK;
}

HRESULT FakeWebView::NavigateToString(LPCWSTR html) {
  QB_FAKE_VIEW_CALL("NavigateToString");
  log_event("navigate_to_string", {{"window", window_}, {"bytes", html ? wcslen(html) : 0}});
  return S_OK;
}

#define QB_FAKE_EVENT(Name, Handler, list)                                                         \
  HRESULT FakeWebView::add_##Name(Handler* h, EventRegistrationToken* t) {                        \
    if (!on_ui_thread()) return refuse_off_ui_thread("add_" #Name);                               \
    return list.add(h, t);                                                                         \
  }                                                                                                \
  HRESULT FakeWebView::remove_##Name(EventRegistrationToken t) { return list.remove(t); }
QB_FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler, navigation_starting_)
QB_FAKE_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler, frame_navigation_starting_)
QB_FAKE_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading_)
QB_FAKE_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler, source_changed_)
QB_FAKE_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler, navigation_completed_)
QB_FAKE_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler, permission_requested_)
QB_FAKE_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler, script_dialog_opening_)
QB_FAKE_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed_)
QB_FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler, web_message_received_)
QB_FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler, new_window_requested_)
QB_FAKE_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler, document_title_changed_)
QB_FAKE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler, web_resource_requested_)
QB_FAKE_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler, window_close_requested_)
QB_FAKE_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_starting_)
#undef QB_FAKE_EVENT

HRESULT FakeWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  QB_FAKE_VIEW_CALL("AddScriptToExecuteOnDocumentCreated");
  if (!script) return E_INVALIDARG;
  const std::wstring id = std::to_wstring(next_script_++);
  scripts_.emplace_back(id, script);
  const std::string text = to_utf8(script);
  log_event("script_added", {{"window", window_}, {"id", to_utf8(id)}, {"bytes", text.size()},
                             {"bridge", text.find("__QUILLBRIGHT__") != std::string::npos},
                             {"chrome_webview", text.find("chrome.webview") != std::string::npos},
                             {"before_document", document_ == 0}});
  if (handler) {
    Ref<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(handler);
    run_later(0, [keep, id] { call_host(keep.get(), S_OK, id.c_str()); });
  }
  return S_OK;
}

HRESULT FakeWebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  QB_FAKE_VIEW_CALL("RemoveScriptToExecuteOnDocumentCreated");
  if (!id) return E_INVALIDARG;
  scripts_.erase(std::remove_if(scripts_.begin(), scripts_.end(), [&](const auto& s) { return s.first == id; }),
                 scripts_.end());
  return S_OK;
}

HRESULT FakeWebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  QB_FAKE_VIEW_CALL("ExecuteScript");
  if (!script) return E_INVALIDARG;
  deliver({PagePost::Kind::script, to_utf8(script)});
  if (handler) {
    Ref<ICoreWebView2ExecuteScriptCompletedHandler> keep(handler);
    if (hung_) {
      log_event("script_held", {{"window", window_}});
      held_scripts_.push_back(keep);
    } else {
      run_later(0, [keep] { call_host(keep.get(), S_OK, L"null"); });
    }
  }
  return S_OK;
}

void FakeWebView::set_hung(bool hung) {
  if (hung_ == hung) return;
  hung_ = hung;
  log_event(hung ? "page_hangs" : "page_answers", {{"window", window_}});
  if (hung) return;
  for (auto& keep : held_scripts_) {
    run_later(0, [keep] { call_host(keep.get(), S_OK, L"0"); });
  }
  held_scripts_.clear();
}

HRESULT FakeWebView::PostWebMessageAsJson(LPCWSTR message) {
  QB_FAKE_VIEW_CALL("PostWebMessageAsJson");
  if (!message) return E_INVALIDARG;
  // The engine refuses what is not JSON.
  if (json::parse(to_utf8(message), nullptr, false).is_discarded()) {
    log_event("post_refused", {{"window", window_}, {"reason", "not JSON"}});
    return E_INVALIDARG;
  }
  deliver({PagePost::Kind::json, to_utf8(message)});
  return S_OK;
}

HRESULT FakeWebView::PostWebMessageAsString(LPCWSTR message) {
  QB_FAKE_VIEW_CALL("PostWebMessageAsString");
  if (!message) return E_INVALIDARG;
  deliver({PagePost::Kind::string, to_utf8(message)});
  return S_OK;
}

void FakeWebView::deliver(PagePost post) {
  static const char* kinds[] = {"json", "string", "script"};
  log_event("page_post", {{"window", window_}, {"kind", kinds[static_cast<int>(post.kind)]},
                          {"document", document_}, {"text", post.text.substr(0, 2000)}, {"bytes", post.text.size()}});
  if (!on_post) return;
  // The page sees it from its own event loop, after the host's call.
  Ref<FakeWebView> self(this);
  const int doc = document_;
  run_later(0, [self, post, doc] {
    if (self->on_post && self->document_ == doc) self->on_post(post, doc);
  });
}

HRESULT FakeWebView::Stop() {
  QB_FAKE_VIEW_CALL("Stop");
  return S_OK;
}

HRESULT FakeWebView::AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  QB_FAKE_VIEW_CALL("AddWebResourceRequestedFilter");
  if (!uri) return E_INVALIDARG;
  filters_.push_back({uri, context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT});
  log_event("filter_added", {{"window", window_}, {"uri", to_utf8(uri)}, {"context", context_name(context)},
                             {"source_kinds", COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT},
                             {"before_document", document_ == 0}});
  return S_OK;
}

HRESULT FakeWebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  QB_FAKE_VIEW_CALL("AddWebResourceRequestedFilterWithRequestSourceKinds");
  if (!uri) return E_INVALIDARG;
  filters_.push_back({uri, context, static_cast<UINT32>(kinds)});
  log_event("filter_added", {{"window", window_}, {"uri", to_utf8(uri)}, {"context", context_name(context)},
                             {"source_kinds", static_cast<UINT32>(kinds)}, {"before_document", document_ == 0}});
  return S_OK;
}

HRESULT FakeWebView::Reload() {
  QB_FAKE_VIEW_CALL("Reload");
  log_event("reload", {{"window", window_}, {"uri", to_utf8(source_)}});
  set_hung(false);
  Ref<FakeWebView> self(this);
  const std::wstring target = source_;
  run_later(0, [self, target] { self->start_navigation(target, true); });
  return S_OK;
}

void FakeWebView::fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  if (closed_) return;
  log_event("process_failed", {{"window", window_}, {"kind", static_cast<int>(kind)}});
  auto args = Ref<ProcessFailedArgs>::adopt(new ProcessFailedArgs(kind));
  process_failed_.fire(static_cast<ICoreWebView2*>(this), args.get());
}

void FakeWebView::open_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& message,
                                     std::function<void(const json&)> done) {
  if (closed_) return;
  const bool engine_box = settings_ && static_cast<Settings*>(settings_.get())->AreDefaultScriptDialogsEnabled_;
  if (engine_box) {
    // The engine's own box, owned by no window of the host.
    log_event("engine_dialog", {{"window", window_}, {"kind", static_cast<int>(kind)}});
    done({{"handler", false}, {"engine_box", true}});
    return;
  }
  if (script_dialog_opening_.empty()) {
    // Default boxes off and nobody to show one: the page's call returns at
    // once as if cancelled.
    done({{"handler", false}, {"engine_box", false}});
    return;
  }
  ScriptDialogArgs* raw = nullptr;
  auto args = Ref<ScriptDialogArgs>::adopt(raw = new ScriptDialogArgs(source_, kind, message));
  raw->gate() = DeferralGate([raw, keep = Ref<ScriptDialogArgs>(raw), done] {
    json result = raw->result();
    result["handler"] = true;
    done(result);
  });
  script_dialog_opening_.fire(static_cast<ICoreWebView2*>(this), args.get());
  args->gate().handlers_done();
}

HRESULT FakeWebView::RemoveWebResourceRequestedFilter(const LPCWSTR uri,
                                                      const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  QB_FAKE_VIEW_CALL("RemoveWebResourceRequestedFilter");
  if (!uri) return E_INVALIDARG;
  for (auto it = filters_.begin(); it != filters_.end(); ++it) {
    if (it->uri == uri && it->context == context) {
      filters_.erase(it);
      return S_OK;
    }
  }
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

bool FakeWebView::filter_matches(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                 RequestSource source) const {
  const UINT32 kind = source == RequestSource::document        ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT
                      : source == RequestSource::shared_worker ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER
                                                               : COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
  for (const auto& f : filters_) {
    if ((f.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || f.context == context) && (f.kinds & kind) != 0 &&
        wildcard_match(f.uri.c_str(), uri.c_str())) {
      return true;
    }
  }
  return false;
}

void FakeWebView::request(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                          std::function<void(const Answer&)> done, RequestSource source) {
  if (closed_) return;
  if (!filter_matches(uri, context, source) || web_resource_requested_.empty()) {
    // No filter of the host covers it: the engine would fetch it itself.
    Answer a;
    a.filtered = filter_matches(uri, context, source);
    done(a);
    return;
  }
  ResourceArgs* raw = nullptr;
  auto args = Ref<ResourceArgs>::adopt(raw = new ResourceArgs(uri, context, nullptr));
  // The continuation needs the args; it is set after they exist.
  args->gate() = DeferralGate([args_ptr = raw, keep = Ref<ResourceArgs>(raw), done] {
    done(read_answer(args_ptr->response()));
  });
  current_request_uri = uri;
  web_resource_requested_.fire(static_cast<ICoreWebView2*>(this), args.get());
  current_request_uri.clear();
  args->gate().handlers_done();
}

void FakeWebView::start_navigation(std::wstring uri, bool from_host) {
  if (closed_) return;
  const UINT64 id = next_navigation_++;
  auto args = Ref<NavigationStartingArgs>::adopt(new NavigationStartingArgs(uri, !from_host, id));
  navigation_starting_.fire(static_cast<ICoreWebView2*>(this), args.get());
  if (args->cancelled()) {
    log_event("navigation_cancelled", {{"window", window_}, {"uri", to_utf8(uri)}, {"from_host", from_host}});
    complete_navigation(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
    return;
  }
  load_document(uri, id);
}

void FakeWebView::navigate_from_page(const std::wstring& uri) { start_navigation(uri, false); }

void FakeWebView::load_document(const std::wstring& uri, UINT64 navigation) {
  Ref<FakeWebView> self(this);
  request(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, [self, uri, navigation](const Answer& a) {
    if (self->closed_) return;
    json fields = a.to_json();
    fields["window"] = self->window_;
    fields["uri"] = to_utf8(uri);
    fields["context"] = "document";
    log_event("resource", std::move(fields));
    if (!a.answered) {
      // The engine would go to the network for it; the fake has none.
      self->complete_navigation(navigation, false, COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT);
      return;
    }
    self->source_ = uri;
    ++self->document_;
    auto source_args = Ref<SourceChangedArgs>::adopt(new SourceChangedArgs());
    self->source_changed_.fire(static_cast<ICoreWebView2*>(self.get()), source_args.get());
    auto loading_args = Ref<ContentLoadingArgs>::adopt(new ContentLoadingArgs(navigation));
    self->content_loading_.fire(static_cast<ICoreWebView2*>(self.get()), loading_args.get());
    json scripts = json::array();
    for (const auto& s : self->scripts_) scripts.push_back(to_utf8(s.first));
    log_event("document_created", {{"window", self->window_}, {"uri", to_utf8(uri)}, {"document", self->document_},
                                   {"scripts", scripts}, {"status", a.status},
                                   {"handlers", self->handler_counts()}});
    self->complete_navigation(navigation, a.status >= 200 && a.status < 300, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN);
    if (self->on_loaded) self->on_loaded(self->document_);
  });
}

void FakeWebView::complete_navigation(UINT64 navigation, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status) {
  auto args = Ref<NavigationCompletedArgs>::adopt(new NavigationCompletedArgs(navigation, success, status));
  navigation_completed_.fire(static_cast<ICoreWebView2*>(this), args.get());
}

int FakeWebView::probe_navigation(const std::wstring& uri, bool frame) {
  auto& handlers = frame ? frame_navigation_starting_ : navigation_starting_;
  if (handlers.empty()) return -1;
  auto args = Ref<NavigationStartingArgs>::adopt(new NavigationStartingArgs(uri, true, next_navigation_++));
  handlers.fire(static_cast<ICoreWebView2*>(this), args.get());
  return args->cancelled() ? 1 : 0;
}

json FakeWebView::probe_new_window(const std::wstring& uri) {
  if (new_window_requested_.empty()) return {{"handler", false}};
  auto args = Ref<NewWindowArgs>::adopt(new NewWindowArgs(uri));
  new_window_requested_.fire(static_cast<ICoreWebView2*>(this), args.get());
  return {{"handler", true}, {"handled", args->handled()}, {"new_window", args->has_new_window()},
          {"deferred", args->deferred()}};
}

json FakeWebView::probe_permission(const std::wstring& uri, COREWEBVIEW2_PERMISSION_KIND kind) {
  if (permission_requested_.empty()) return {{"handler", false}};
  auto args = Ref<PermissionArgs>::adopt(new PermissionArgs(uri, kind));
  permission_requested_.fire(static_cast<ICoreWebView2*>(this), args.get());
  const auto state = args->state();
  return {{"handler", true},
          {"state", state == COREWEBVIEW2_PERMISSION_STATE_DENY    ? "deny"
                    : state == COREWEBVIEW2_PERMISSION_STATE_ALLOW ? "allow"
                                                                   : "default"},
          {"deferred", args->deferred()}};
}

void FakeWebView::post_from_page(const std::wstring& source, const std::string& message_json, bool as_string,
                                 const std::string& string_value) {
  if (closed_) return;
  auto args = Ref<MessageArgs>::adopt(
      new MessageArgs(source, to_wide(message_json), as_string, to_wide(string_value)));
  web_message_received_.fire(static_cast<ICoreWebView2*>(this), args.get());
}

void FakeWebView::download_from_page(const std::wstring& name, const std::string& content,
                                     std::function<void(const std::wstring&)> done) {
  if (closed_) return;
  const std::wstring folder = user_downloads_folder();
  auto op = Ref<DownloadOperation>::adopt(new DownloadOperation(L"blob:" + source_ + L"/download", folder + L"\\" + name));
  const std::string window = window_;
  DownloadArgs* raw = nullptr;
  auto args = Ref<DownloadArgs>::adopt(raw = new DownloadArgs(op, nullptr));
  const std::string suggested = to_utf8(op->path());
  raw->gate() = DeferralGate([raw, keep = Ref<DownloadArgs>(raw), op, content, done, window, suggested, folder, name] {
    json fields = {{"window", window}, {"suggested", suggested}, {"path", to_utf8(op->path())},
                   {"handled", raw->handled()}, {"cancelled", raw->cancelled()}, {"downloads_folder", to_utf8(folder)}};
    if (raw->cancelled()) {
      op->finish(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED);
      fields["state"] = "cancelled";
      log_event("download", std::move(fields));
      done(L"");
      return;
    }
    // Never over an existing file: a host that chose a taken name loses the
    // download, as the test then sees. A name ending "-fails.json" fails as
    // a full disk would.
    const bool disk_full = name.size() > 11 && name.compare(name.size() - 11, 11, L"-fails.json") == 0;
    HANDLE file = disk_full ? INVALID_HANDLE_VALUE
                            : CreateFileW(op->path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      fields["state"] = "interrupted";
      fields["error"] = GetLastError();
      op->finish(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED);
      log_event("download", std::move(fields));
      done(L"");
      return;
    }
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    fields["state"] = "completed";
    fields["bytes"] = written;
    op->finish(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE);
    log_event("download", std::move(fields));
    done(op->path());
  });
  if (download_starting_.empty()) {
    log_event("download", {{"window", window_}, {"handler", false}});
  }
  download_starting_.fire(static_cast<ICoreWebView2*>(this), args.get());
  args->gate().handlers_done();
}

}  // namespace qb_fake
