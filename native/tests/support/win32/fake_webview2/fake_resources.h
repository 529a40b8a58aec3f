#pragma once
// Resources: responses, requests, deferrals and the WebResourceRequested event.
#include "fake_headers.h"
#include "page_player.h"
#include "ui_queue.h"

namespace qb_fake {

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

Answer read_answer(ICoreWebView2WebResourceResponse* response);

}  // namespace qb_fake
