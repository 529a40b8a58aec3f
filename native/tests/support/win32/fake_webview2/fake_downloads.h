/*
 * Fakes a download for the host. DownloadOperation holds the source address, target path and state
 * that the host reads. DownloadArgs is the DownloadStarting payload that lets the host cancel,
 * mark the event handled, change the path or take a deferral. The args hold the operation and read
 * and write its path, so a path set through the args is what the operation reports. Driving code
 * calls finish() to move the operation out of the in-progress state and fire StateChanged.
 */
#pragma once
// Downloads: the operation and the DownloadStarting event.
#include "fake_resources.h"

namespace qb_fake {

class DownloadOperation final : public Unknown<Stub_ICoreWebView2DownloadOperation> {
 public:
  DownloadOperation(std::wstring uri, std::wstring path) : uri_(std::move(uri)), path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* h, EventRegistrationToken* t) override {
    return state_changed_.add(h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken t) override { return state_changed_.remove(t); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  // The MIME type is fixed and does not depend on the address.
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
  // The state and reason are stored before firing, so a StateChanged handler calling get_State
  // sees the final state. Handlers get the operation as sender and null args.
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
  // The callback is handed to the DeferralGate, which GetDeferral draws on.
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
  // Reads the path from the operation, not a copy, so the value tracks put_ResultFilePath.
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override { return hand_out(op_->path(), path); }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    // A null path is rejected and the operation's path stays as it was.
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

std::wstring user_downloads_folder();

}  // namespace qb_fake
