#include "fake_browser.h"

#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "page_player.h"
#include "ui_queue.h"
#include "window_watch.h"

namespace qb_fake {

namespace {

DWORD ui_thread = 0;
std::mutex views_mutex;
std::vector<Ref<FakeWebView>> views;
std::vector<Ref<FakeController>> controllers;
// The address whose WebResourceRequested handlers run now: the engine
// makes responses for one request at a time.
std::wstring current_request_uri;

bool contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// "*" any run of characters, "?" one character: the filter syntax.
bool wildcard_match(const wchar_t* pattern, const wchar_t* text) {
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*text) {
    if (*pattern == L'*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == L'?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == 0;
}

// Bounded, so a host that hands over an endless stream cannot hang the fake.
std::string read_stream(IStream* stream) {
  std::string out;
  if (!stream) return out;
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  char buf[65536];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(buf, sizeof buf, &got);
    if (got > 0) out.append(buf, got);
    if (FAILED(hr) || got == 0 || out.size() > (64u << 20)) break;
  }
  return out;
}

// --- headers ------------------------------------------------------------------

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class HeaderIterator final : public Unknown<Stub_ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(HeaderList list) : list_(std::move(list)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (at_ >= list_.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
    if (FAILED(hand_out(list_[at_].first, name))) return E_OUTOFMEMORY;
    return hand_out(list_[at_].second, value);
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    if (!has) return E_POINTER;
    *has = at_ < list_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    if (!has) return E_POINTER;
    if (at_ < list_.size()) ++at_;
    *has = at_ < list_.size();
    return S_OK;
  }

 private:
  HeaderList list_;
  size_t at_ = 0;
};

HeaderList matching(const HeaderList& all, const std::string& name) {
  HeaderList out;
  for (const auto& h : all) {
    if (lower(h.first) == lower(name)) out.push_back(h);
  }
  return out;
}

class ResponseHeaders final : public Unknown<Stub_ICoreWebView2HttpResponseHeaders> {
 public:
  explicit ResponseHeaders(HeaderList list) : list_(std::move(list)) {}
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override {
    if (!name || !value) return E_INVALIDARG;
    list_.emplace_back(to_utf8(name), to_utf8(value));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
    if (!name || !value) return E_POINTER;
    *value = !matching(list_, to_utf8(name)).empty();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    if (!name) return E_POINTER;
    auto found = matching(list_, to_utf8(name));
    if (found.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return hand_out(found.front().second, value);
  }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** it) override {
    if (!name || !it) return E_POINTER;
    *it = new HeaderIterator(matching(list_, to_utf8(name)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) override {
    if (!it) return E_POINTER;
    *it = new HeaderIterator(list_);
    return S_OK;
  }

 private:
  HeaderList list_;
};

class RequestHeaders final : public Unknown<Stub_ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(HeaderList list) : list_(std::move(list)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    if (!name) return E_POINTER;
    auto found = matching(list_, to_utf8(name));
    if (found.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return hand_out(found.front().second, value);
  }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** it) override {
    if (!name || !it) return E_POINTER;
    *it = new HeaderIterator(matching(list_, to_utf8(name)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
    if (!name || !value) return E_POINTER;
    *value = !matching(list_, to_utf8(name)).empty();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) override {
    if (!name || !value) return E_INVALIDARG;
    RemoveHeader(name);
    list_.emplace_back(to_utf8(name), to_utf8(value));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override {
    if (!name) return E_INVALIDARG;
    const std::string key = lower(to_utf8(name));
    list_.erase(std::remove_if(list_.begin(), list_.end(), [&](const auto& h) { return lower(h.first) == key; }),
                list_.end());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** it) override {
    if (!it) return E_POINTER;
    *it = new HeaderIterator(list_);
    return S_OK;
  }

 private:
  HeaderList list_;
};

// --- resources ----------------------------------------------------------------

class Response final : public Unknown<Stub_ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::wstring reason, HeaderList headers)
      : content_(content), status_(status), reason_(std::move(reason)), headers_(new ResponseHeaders(std::move(headers))) {
    headers_->Release();  // the Ref took its own
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    if (!content) return E_POINTER;
    *content = content_.get();
    if (*content) (*content)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
    content_ = Ref<IStream>(content);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override {
    if (!headers) return E_POINTER;
    *headers = headers_.get();
    (*headers)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    if (!status) return E_POINTER;
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override { return hand_out(reason_, reason); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
    reason_ = reason ? reason : L"";
    return S_OK;
  }

 private:
  Ref<IStream> content_;
  int status_;
  std::wstring reason_;
  Ref<ResponseHeaders> headers_;
};

class Request final : public Unknown<Stub_ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::wstring uri) : uri_(std::move(uri)), headers_(new RequestHeaders({})) { headers_->Release(); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override {
    if (!uri) return E_INVALIDARG;
    uri_ = uri;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return hand_out(std::wstring(L"GET"), method); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    if (!content) return E_POINTER;
    *content = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    if (!headers) return E_POINTER;
    *headers = headers_.get();
    (*headers)->AddRef();
    return S_OK;
  }

 private:
  std::wstring uri_;
  Ref<RequestHeaders> headers_;
};

// A deferral runs its continuation once, on the UI thread, whichever
// thread completes it.
class Deferral final : public Unknown<Stub_ICoreWebView2Deferral> {
 public:
  explicit Deferral(std::function<void()> done) : done_(std::move(done)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    if (!done_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    if (!on_ui_thread()) log_event("deferral_completed_off_ui_thread");
    run_later(0, std::move(done_));
    done_ = nullptr;
    return S_OK;
  }

 private:
  std::function<void()> done_;
};

// Counts the open deferrals of one event; the continuation runs when the
// handlers have returned and every deferral is complete.
class DeferralGate {
 public:
  explicit DeferralGate(std::function<void()> then) : then_(std::move(then)) {}
  // `owner` is the event's args object, which holds the gate: kept alive
  // until the deferral is complete.
  ICoreWebView2Deferral* take(IUnknown* owner) {
    ++open_;
    return new Deferral([this, keep = Ref<IUnknown>(owner)] {
      --open_;
      maybe_go();
    });
  }
  void handlers_done() {
    handlers_done_ = true;
    maybe_go();
  }
  bool open() const { return open_ > 0; }

 private:
  void maybe_go() {
    if (!handlers_done_ || open_ > 0 || !then_) return;
    auto then = std::move(then_);
    then_ = nullptr;
    then();
  }
  std::function<void()> then_;
  int open_ = 0;
  bool handlers_done_ = false;
};

class ResourceArgs final : public Unknown<Stub_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ResourceArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::function<void()> then)
      : uri_(uri), request_(new Request(std::move(uri))), context_(context), gate_(std::move(then)) {
    request_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    if (!request) return E_POINTER;
    // The engine could not hand over the request object (out of memory).
    if (scenario() == "engine-refuses" && contains(uri_, L"/refuse-request")) {
      *request = nullptr;
      return E_OUTOFMEMORY;
    }
    *request = request_.get();
    (*request)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    if (!response) return E_POINTER;
    *response = response_.get();
    if (*response) (*response)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = Ref<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    *deferral = gate_.take(static_cast<IUnknown*>(this));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    if (!context) return E_POINTER;
    *context = context_;
    return S_OK;
  }
  DeferralGate& gate() { return gate_; }
  ICoreWebView2WebResourceResponse* response() const { return response_.get(); }

 private:
  std::wstring uri_;
  Ref<Request> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  Ref<ICoreWebView2WebResourceResponse> response_;
  DeferralGate gate_;
};

Answer read_answer(ICoreWebView2WebResourceResponse* response) {
  Answer a;
  a.filtered = true;
  if (!response) return a;
  a.answered = true;
  response->get_StatusCode(&a.status);
  LPWSTR reason = nullptr;
  if (SUCCEEDED(response->get_ReasonPhrase(&reason)) && reason) {
    a.reason = to_utf8(reason);
    CoTaskMemFree(reason);
  }
  Ref<ICoreWebView2HttpResponseHeaders> headers;
  Ref<ICoreWebView2HttpHeadersCollectionIterator> it;
  if (SUCCEEDED(response->get_Headers(headers.put())) && headers && SUCCEEDED(headers->GetIterator(it.put())) && it) {
    BOOL has = FALSE;
    for (it->get_HasCurrentHeader(&has); has; it->MoveNext(&has)) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (SUCCEEDED(it->GetCurrentHeader(&name, &value))) a.headers.emplace_back(to_utf8(name), to_utf8(value));
      CoTaskMemFree(name);
      CoTaskMemFree(value);
    }
  }
  Ref<IStream> content;
  if (SUCCEEDED(response->get_Content(content.put())) && content) a.body = read_stream(content.get());
  return a;
}

// --- navigation ---------------------------------------------------------------

class NavigationStartingArgs final : public Unknown<Stub_ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationStartingArgs(std::wstring uri, bool user_initiated, UINT64 id)
      : uri_(std::move(uri)), user_initiated_(user_initiated), id_(id), headers_(new RequestHeaders({})) {
    headers_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = user_initiated_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override {
    if (!headers) return E_POINTER;
    *headers = headers_.get();
    (*headers)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    if (!cancel) return E_POINTER;
    *cancel = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
  }
  bool cancelled() const { return cancel_ != FALSE; }

 private:
  std::wstring uri_;
  BOOL user_initiated_;
  UINT64 id_;
  Ref<RequestHeaders> headers_;
  BOOL cancel_ = FALSE;
};

class NavigationCompletedArgs final : public Unknown<Stub_ICoreWebView2NavigationCompletedEventArgs> {
 public:
  NavigationCompletedArgs(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status)
      : id_(id), success_(success), status_(status) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* v) override {
    if (!v) return E_POINTER;
    *v = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    if (!v) return E_POINTER;
    *v = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
  BOOL success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
};

class ContentLoadingArgs final : public Unknown<Stub_ICoreWebView2ContentLoadingEventArgs> {
 public:
  explicit ContentLoadingArgs(UINT64 id) : id_(id) {}
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* v) override {
    if (!v) return E_POINTER;
    *v = id_;
    return S_OK;
  }

 private:
  UINT64 id_;
};

class SourceChangedArgs final : public Unknown<Stub_ICoreWebView2SourceChangedEventArgs> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = TRUE;
    return S_OK;
  }
};

class NewWindowArgs final : public Unknown<Stub_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)), gate_(nullptr) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* view) override {
    new_window_ = Ref<ICoreWebView2>(view);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** view) override {
    if (!view) return E_POINTER;
    *view = new_window_.get();
    if (*view) (*view)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    if (!handled) return E_POINTER;
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    *deferral = gate_.take(static_cast<IUnknown*>(this));
    return S_OK;
  }
  bool handled() const { return handled_ != FALSE; }
  bool has_new_window() const { return static_cast<bool>(new_window_); }
  bool deferred() const { return gate_.open(); }

 private:
  std::wstring uri_;
  Ref<ICoreWebView2> new_window_;
  BOOL handled_ = FALSE;
  DeferralGate gate_;
};

class PermissionArgs final : public Unknown<Stub_ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind) : uri_(std::move(uri)), kind_(kind), gate_(nullptr) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* v) override {
    if (!v) return E_POINTER;
    *v = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
    state_ = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    *deferral = gate_.take(static_cast<IUnknown*>(this));
    return S_OK;
  }
  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }
  bool deferred() const { return gate_.open(); }

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  DeferralGate gate_;
};

class MessageArgs final : public Unknown<Stub_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(std::wstring source, std::wstring as_json, bool is_string, std::wstring as_string)
      : source_(std::move(source)), json_(std::move(as_json)), is_string_(is_string), string_(std::move(as_string)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* v) override { return hand_out(source_, v); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* v) override { return hand_out(json_, v); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* v) override {
    if (!v) return E_POINTER;
    *v = nullptr;
    if (!is_string_) return E_INVALIDARG;
    return hand_out(string_, v);
  }

 private:
  std::wstring source_;
  std::wstring json_;
  bool is_string_;
  std::wstring string_;
};

class ProcessFailedArgs final : public Unknown<Stub_ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class ScriptDialogArgs final : public Unknown<Stub_ICoreWebView2ScriptDialogOpeningEventArgs> {
 public:
  ScriptDialogArgs(std::wstring uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring message)
      : uri_(std::move(uri)), kind_(kind), message_(std::move(message)), gate_(nullptr) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) override { return hand_out(message_, message); }
  HRESULT STDMETHODCALLTYPE Accept() override {
    accepted_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* text) override { return hand_out(std::wstring(L"Fallback"), text); }
  HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* text) override { return hand_out(result_, text); }
  HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) override {
    result_ = text ? text : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    *deferral = gate_.take(static_cast<IUnknown*>(this));
    deferred_ = true;
    return S_OK;
  }
  DeferralGate& gate() { return gate_; }
  json result() const {
    return {{"accepted", accepted_}, {"result_text", to_utf8(result_)}, {"deferred", deferred_}};
  }

 private:
  std::wstring uri_;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
  std::wstring message_;
  std::wstring result_;
  bool accepted_ = false;
  bool deferred_ = false;
  DeferralGate gate_;
};

// --- downloads ----------------------------------------------------------------

class DownloadOperation final : public Unknown<Stub_ICoreWebView2DownloadOperation> {
 public:
  DownloadOperation(std::wstring uri, std::wstring path) : uri_(std::move(uri)), path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* h, EventRegistrationToken* t) override {
    return state_changed_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken t) override { return state_changed_.remove(t); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_MimeType(LPWSTR* mime) override { return hand_out(std::wstring(L"application/json"), mime); }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override { return hand_out(path_, path); }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* state) override {
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* reason) override {
    if (!reason) return E_POINTER;
    *reason = reason_;
    return S_OK;
  }
  void set_path(std::wstring path) { path_ = std::move(path); }
  const std::wstring& path() const { return path_; }
  void finish(COREWEBVIEW2_DOWNLOAD_STATE state, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason) {
    state_ = state;
    reason_ = reason;
    state_changed_.fire(static_cast<ICoreWebView2DownloadOperation*>(this), static_cast<IUnknown*>(nullptr));
  }

 private:
  std::wstring uri_;
  std::wstring path_;
  COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
  EventHandlers<ICoreWebView2StateChangedEventHandler> state_changed_;
};

class DownloadArgs final : public Unknown<Stub_ICoreWebView2DownloadStartingEventArgs> {
 public:
  DownloadArgs(Ref<DownloadOperation> op, std::function<void()> then) : op_(std::move(op)), gate_(std::move(then)) {}
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** op) override {
    if (!op) return E_POINTER;
    *op = op_.get();
    (*op)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    if (!cancel) return E_POINTER;
    *cancel = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override { return hand_out(op_->path(), path); }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    if (!path) return E_INVALIDARG;
    op_->set_path(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    if (!handled) return E_POINTER;
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    if (!deferral) return E_POINTER;
    *deferral = gate_.take(static_cast<IUnknown*>(this));
    return S_OK;
  }
  DeferralGate& gate() { return gate_; }
  bool cancelled() const { return cancel_ != FALSE; }
  bool handled() const { return handled_ != FALSE; }
  DownloadOperation* operation() const { return op_.get(); }

 private:
  Ref<DownloadOperation> op_;
  BOOL cancel_ = FALSE;
  BOOL handled_ = FALSE;
  DeferralGate gate_;
};

std::wstring user_downloads_folder() {
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path)) && path) out = path;
  if (path) CoTaskMemFree(path);
  return out;
}

// --- settings -----------------------------------------------------------------

class Settings final : public Unknown<Stub_ICoreWebView2Settings3> {
 public:
  explicit Settings(std::string window) : window_(std::move(window)) {}
#define QB_FAKE_SETTING(Name, initial)                           \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* v) override {       \
    if (!v) return E_POINTER;                                    \
    *v = Name##_;                                                \
    return S_OK;                                                 \
  }                                                              \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL v) override {        \
    Name##_ = v;                                                 \
    log_event("setting", {{"window", window_}, {"name", #Name}, {"value", v != FALSE}}); \
    return S_OK;                                                 \
  }                                                              \
  BOOL Name##_ = initial;
  QB_FAKE_SETTING(IsScriptEnabled, TRUE)
  QB_FAKE_SETTING(IsWebMessageEnabled, TRUE)
  QB_FAKE_SETTING(AreDefaultScriptDialogsEnabled, TRUE)
  QB_FAKE_SETTING(IsStatusBarEnabled, TRUE)
  QB_FAKE_SETTING(AreDevToolsEnabled, TRUE)
  QB_FAKE_SETTING(AreDefaultContextMenusEnabled, TRUE)
  QB_FAKE_SETTING(AreHostObjectsAllowed, TRUE)
  QB_FAKE_SETTING(IsZoomControlEnabled, TRUE)
  QB_FAKE_SETTING(IsBuiltInErrorPageEnabled, TRUE)
  QB_FAKE_SETTING(AreBrowserAcceleratorKeysEnabled, TRUE)
#undef QB_FAKE_SETTING

 private:
  std::string window_;
};

HeaderList parse_header_block(const std::wstring& block) {
  HeaderList out;
  const std::string text = to_utf8(block);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon != std::string::npos) out.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    start = end + 1;
  }
  return out;
}

const char* context_name(COREWEBVIEW2_WEB_RESOURCE_CONTEXT c) {
  switch (c) {
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL: return "all";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT: return "document";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET: return "stylesheet";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE: return "image";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT: return "script";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH: return "fetch";
    default: return "other";
  }
}

}  // namespace

bool on_ui_thread() { return GetCurrentThreadId() == ui_thread; }
void set_ui_thread() { ui_thread = GetCurrentThreadId(); }

std::vector<Ref<FakeWebView>> all_web_views() {
  std::lock_guard<std::mutex> lock(views_mutex);
  return views;
}

std::string Answer::header(const std::string& name) const {
  for (const auto& h : headers) {
    if (lower(h.first) == lower(name)) return h.second;
  }
  return std::string();
}

json Answer::to_json() const {
  json headers_json = json::array();
  for (const auto& h : headers) headers_json.push_back(json::array({h.first, h.second}));
  return {
      {"filtered", filtered},
      {"answered", answered},
      {"status", status},
      {"reason", reason},
      {"content_type", header("Content-Type")},
      {"csp", header("Content-Security-Policy")},
      {"nosniff", lower(header("X-Content-Type-Options")) == "nosniff"},
      {"headers", headers_json},
      {"bytes", body.size()},
      {"head", body.substr(0, 64)},
  };
}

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
  Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
  // The second view (main's) cannot be made, as when the engine's GPU or
  // renderer process does not start.
  const bool refuse = scenario() == "controller-fails" && ++controllers_asked_ == 2;
  run_later(0, [parent, window, keep, refuse] {
    if (!IsWindow(parent)) {
      keep->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), nullptr);
      return;
    }
    if (refuse) {
      log_event("controller_refused", {{"window", window}, {"hresult", "0x8000FFFF"}});
      keep->Invoke(E_UNEXPECTED, nullptr);
      return;
    }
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
    play_page(view);
    keep->Invoke(S_OK, controller.get());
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

// --- controller -----------------------------------------------------------------

FakeController::FakeController(HWND parent, Ref<FakeWebView> view) : parent_(parent), view_(std::move(view)) {
  GetClientRect(parent, &bounds_);
}

#define QB_FAKE_UI_ONLY(method)                                     \
  do {                                                              \
    if (!on_ui_thread()) {                                          \
      log_event("wrong_thread", {{"method", method}});              \
      return RPC_E_WRONG_THREAD;                                    \
    }                                                               \
  } while (0)
#define QB_FAKE_OPEN(closed)                                        \
  do {                                                              \
    if (closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);     \
  } while (0)

HRESULT FakeController::get_IsVisible(BOOL* visible) {
  if (!visible) return E_POINTER;
  *visible = visible_;
  return S_OK;
}

HRESULT FakeController::put_IsVisible(BOOL visible) {
  QB_FAKE_UI_ONLY("put_IsVisible");
  QB_FAKE_OPEN(view_->closed());
  const bool parent_shown = IsWindowVisible(parent_) != FALSE;
  if (!visible) {
    wake_ = Wake::none;
  } else if (!parent_shown) {
    blank_ = true;
    wake_ = Wake::none;
  } else if (!visible_ && blank_) {
    wake_ = Wake::reshown;
  }
  visible_ = visible;
  log_event("controller_visible", {{"window", view_->window()}, {"visible", visible != FALSE},
                                   {"parent_visible", parent_shown}, {"blank", blank_}});
  return S_OK;
}

json FakeController::screenshot() const {
  const bool parent_shown = IsWindowVisible(parent_) != FALSE;
  const bool minimised = IsIconic(parent_) != FALSE;
  const bool drawn = !view_->closed() && visible_ && !blank_ && parent_shown && !minimised;
  return {{"window", view_->window()}, {"drawn", drawn}, {"visible", visible_ != FALSE}, {"blank", blank_},
          {"parent_visible", parent_shown}, {"minimised", minimised}};
}

void screenshot_views_of(HWND parent, const char* moment) {
  std::vector<Ref<FakeController>> list;
  {
    std::lock_guard<std::mutex> lock(views_mutex);
    list = controllers;
  }
  for (const auto& c : list) {
    if (c->parent() != parent || c->closed()) continue;
    json shot = c->screenshot();
    shot["moment"] = moment;
    log_event("screenshot", std::move(shot));
  }
}

HRESULT FakeController::get_Bounds(RECT* bounds) {
  if (!bounds) return E_POINTER;
  *bounds = bounds_;
  return S_OK;
}

HRESULT FakeController::put_Bounds(RECT bounds) {
  QB_FAKE_UI_ONLY("put_Bounds");
  QB_FAKE_OPEN(view_->closed());
  bounds_ = bounds;
  if (wake_ == Wake::reshown) wake_ = Wake::bounds_set;
  RECT client{};
  GetClientRect(parent_, &client);
  log_event("controller_bounds", {{"window", view_->window()},
                                  {"bounds", json::array({bounds.left, bounds.top, bounds.right, bounds.bottom})},
                                  {"client", json::array({client.right - client.left, client.bottom - client.top})}});
  return S_OK;
}

HRESULT FakeController::get_ZoomFactor(double* zoom) {
  if (!zoom) return E_POINTER;
  *zoom = zoom_;
  return S_OK;
}

HRESULT FakeController::put_ZoomFactor(double zoom) {
  QB_FAKE_UI_ONLY("put_ZoomFactor");
  zoom_ = zoom;
  log_event("controller_zoom", {{"window", view_->window()}, {"zoom", zoom}});
  return S_OK;
}

HRESULT FakeController::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  QB_FAKE_UI_ONLY("SetBoundsAndZoomFactor");
  put_Bounds(bounds);
  return put_ZoomFactor(zoom);
}

HRESULT FakeController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  QB_FAKE_UI_ONLY("MoveFocus");
  QB_FAKE_OPEN(view_->closed());
  log_event("controller_focus", {{"window", view_->window()}, {"reason", static_cast<int>(reason)}});
  return S_OK;
}

HRESULT FakeController::add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                               EventRegistrationToken* t) {
  return move_focus_.add(h, t);
}
HRESULT FakeController::remove_MoveFocusRequested(EventRegistrationToken t) { return move_focus_.remove(t); }
HRESULT FakeController::add_GotFocus(ICoreWebView2FocusChangedEventHandler* h, EventRegistrationToken* t) {
  return got_focus_.add(h, t);
}
HRESULT FakeController::remove_GotFocus(EventRegistrationToken t) { return got_focus_.remove(t); }
HRESULT FakeController::add_LostFocus(ICoreWebView2FocusChangedEventHandler* h, EventRegistrationToken* t) {
  return lost_focus_.add(h, t);
}
HRESULT FakeController::remove_LostFocus(EventRegistrationToken t) { return lost_focus_.remove(t); }
HRESULT FakeController::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                                  EventRegistrationToken* t) {
  return accelerator_.add(h, t);
}
HRESULT FakeController::remove_AcceleratorKeyPressed(EventRegistrationToken t) { return accelerator_.remove(t); }

HRESULT FakeController::get_ParentWindow(HWND* parent) {
  if (!parent) return E_POINTER;
  *parent = parent_;
  return S_OK;
}

HRESULT FakeController::put_ParentWindow(HWND parent) {
  QB_FAKE_UI_ONLY("put_ParentWindow");
  parent_ = parent;
  log_event("controller_parent", {{"window", view_->window()}, {"parent", window_name(parent)}});
  return S_OK;
}

HRESULT FakeController::NotifyParentWindowPositionChanged() {
  QB_FAKE_UI_ONLY("NotifyParentWindowPositionChanged");
  QB_FAKE_OPEN(view_->closed());
  if (wake_ == Wake::bounds_set) {
    blank_ = false;
    wake_ = Wake::none;
  }
  log_event("controller_moved", {{"window", view_->window()}, {"blank", blank_}});
  return S_OK;
}

HRESULT FakeController::Close() {
  QB_FAKE_UI_ONLY("Close");
  if (view_->closed()) return S_OK;
  view_->close();
  move_focus_.clear();
  got_focus_.clear();
  lost_focus_.clear();
  accelerator_.clear();
  log_event("controller_closed", {{"window", view_->window()}});
  return S_OK;
}

HRESULT FakeController::get_CoreWebView2(ICoreWebView2** view) {
  if (!view) return E_POINTER;
  *view = nullptr;
  QB_FAKE_OPEN(view_->closed());
  *view = view_.get();
  (*view)->AddRef();
  return S_OK;
}

HRESULT FakeController::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) {
  if (!color) return E_POINTER;
  *color = background_;
  return S_OK;
}

HRESULT FakeController::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) {
  QB_FAKE_UI_ONLY("put_DefaultBackgroundColor");
  background_ = color;
  log_event("controller_background", {{"window", view_->window()}, {"rgba", json::array({color.R, color.G, color.B, color.A})}});
  return S_OK;
}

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
    run_later(0, [keep, id] { keep->Invoke(S_OK, id.c_str()); });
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
    run_later(0, [keep] { keep->Invoke(S_OK, L"null"); });
  }
  return S_OK;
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
