#pragma once
// The view settings, and reading the header block and context a host hands over.
#include "fake_headers.h"

namespace qb_fake {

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

HeaderList parse_header_block(const std::wstring& block);
const char* context_name(COREWEBVIEW2_WEB_RESOURCE_CONTEXT c);

}  // namespace qb_fake
