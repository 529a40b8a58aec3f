#pragma once
// The little COM the fake needs: reference counting and QueryInterface over
// a generated stub, strings handed out the way the SDK hands them out, and
// event handler lists with the SDK's registration tokens.
#include <windows.h>
#include <EventToken.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qb_fake {

// Logs a QueryInterface the fake said no to: what the host looked for and
// did not get shows in the log.
void note_refused_interface(const char* object, REFIID riid);

// The host's handlers now running on the UI thread, as the engine calls
// them: a message box the host opens meanwhile runs a message loop inside
// the engine's callback, which the SDK does not allow.
class InHostHandler {
 public:
  InHostHandler() { ++depth_; }
  ~InHostHandler() { --depth_; }
  InHostHandler(const InHostHandler&) = delete;
  InHostHandler& operator=(const InHostHandler&) = delete;
  static bool any() { return depth_ > 0; }

 private:
  static int depth_;
};

// Calls a handler of the host (an event's or a completion's).
template <class Handler, class... Args>
HRESULT call_host(Handler* handler, Args... args) {
  InHostHandler inside;
  return handler->Invoke(args...);
}

// One object of the fake: `Stub` is the generated stub of the interface it
// implements (every method E_NOTIMPL until overridden), which also says
// which interface identifiers QueryInterface grants.
template <class Stub>
class Unknown : public Stub {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !Stub::implements(riid)) {
      note_refused_interface(Stub::interface_name, riid);
      return E_NOINTERFACE;
    }
    *out = static_cast<Stub*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Unknown() = default;
  virtual ~Unknown() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// A counted reference that releases itself; `adopt` takes over a reference
// the caller already owns (a fresh object, an out parameter).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p) {  // NOLINT: shares, like the SDK's own smart pointers
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {
    *this = Ref();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

std::string to_utf8(const wchar_t* text);
std::string to_utf8(const std::wstring& text);
std::wstring to_wide(const std::string& text);

// A string out parameter as the SDK fills it: CoTaskMemAlloc'd, the caller
// frees it.
HRESULT hand_out(const std::wstring& text, LPWSTR* out);
inline HRESULT hand_out(const std::string& text, LPWSTR* out) { return hand_out(to_wide(text), out); }

// Handlers of one event, held with a reference each, in registration order.
template <class Handler>
class EventHandlers {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = next_token_++;
    entries_.push_back({token->value, Ref<Handler>(handler)});
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == token.value) {
        entries_.erase(it);
        return S_OK;
      }
    }
    return S_OK;  // the SDK ignores unknown tokens too
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  // Each handler is called once, on a copy of the list, so a handler that
  // removes itself does not disturb the walk.
  template <class Sender, class Args>
  void fire(Sender* sender, Args* args) {
    auto copy = entries_;
    for (auto& e : copy) call_host(e.second.get(), sender, args);
  }
  void clear() { entries_.clear(); }

 private:
  std::vector<std::pair<int64_t, Ref<Handler>>> entries_;
  int64_t next_token_ = 1;
};

}  // namespace qb_fake
