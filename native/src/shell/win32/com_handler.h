#pragma once
// The engine reports back through small COM objects (completion and event
// handlers): an IUnknown plus one Invoke. MinGW has no WRL to make them, so
// this one template does: Invoke calls a function object, and the object
// lives as long as the engine holds a reference to it.
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace qb {

template <class Interface, class InvokeMember = decltype(&Interface::Invoke)>
class ComHandler;

template <class Interface, class Owner, class... Args>
class ComHandler<Interface, HRESULT (STDMETHODCALLTYPE Owner::*)(Args...)> final : public Interface {
 public:
  ComHandler(const IID& iid, std::function<HRESULT(Args...)> body) : iid_(iid), body_(std::move(body)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // An exception must not unwind into the engine's frames.
    try {
      return body_ ? body_(args...) : S_OK;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  ~ComHandler() = default;
  const IID iid_;
  std::function<HRESULT(Args...)> body_;
  std::atomic<ULONG> refs_{1};
};

// A reference to a COM object, released when it goes.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller already owns.
  static ComRef adopt(T* raw) {
    ComRef ref;
    ref.ptr_ = raw;
    return ref;
  }
  // Adds a reference of its own.
  static ComRef share(T* raw) {
    if (raw) raw->AddRef();
    return adopt(raw);
  }
  ComRef(const ComRef& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ComRef(ComRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComRef() {
    if (ptr_) ptr_->Release();
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** put() {
    if (ptr_) ptr_->Release();
    ptr_ = nullptr;
    return &ptr_;
  }
  // The same object seen through another of its interfaces; empty when it
  // has none such.
  template <class U>
  ComRef<U> query(const IID& iid) const {
    ComRef<U> out;
    if (ptr_) ptr_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* ptr_ = nullptr;
};

// A new handler holding `body`, with the one reference the caller passes on
// to the engine: wrap it in ComRef::adopt or hand it over and release it.
template <class Interface, class Body>
ComRef<Interface> make_handler(const IID& iid, Body&& body) {
  return ComRef<Interface>::adopt(new ComHandler<Interface>(iid, std::forward<Body>(body)));
}

}  // namespace qb
