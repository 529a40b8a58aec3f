/*
 * Fakes WebView2 HTTP header collections over a list of name/value pairs held in UTF-8. Names are
 * compared after lower(), so case is ignored, and duplicate names are kept in list order. Response
 * headers can only grow, through AppendHeader. Request headers can also be set, which replaces
 * every same-named entry, and removed. Each lookup that returns an iterator builds a
 * HeaderIterator over a copy of the entries it matched, so changes made later do not show in an
 * iterator already handed out.
 */
#pragma once
// The HTTP header collections of requests and responses.
#include "fake_browser_parts.h"

namespace qb_fake {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class HeaderIterator final : public Unknown<Stub_ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit HeaderIterator(HeaderList list) : list_(std::move(list)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    // Past the end, the call fails with ERROR_NO_MORE_ITEMS.
    if (at_ >= list_.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
    // A failure handing out the name is reported as E_OUTOFMEMORY, and the value is not handed
    // out.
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
    // The index stops at the end, so extra MoveNext calls keep reporting FALSE.
    if (at_ < list_.size()) ++at_;
    *has = at_ < list_.size();
    return S_OK;
  }

 private:
  HeaderList list_;
  // The index of the current entry, from 0 up to list_.size(). Equal to the size means no current
  // header.
  size_t at_ = 0;
};

HeaderList matching(const HeaderList& all, const std::string& name);

class ResponseHeaders final : public Unknown<Stub_ICoreWebView2HttpResponseHeaders> {
 public:
  explicit ResponseHeaders(HeaderList list) : list_(std::move(list)) {}
  // Appends even when the name already exists, so duplicates build up in order.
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
    // Returns the first match. With "Set-Cookie: a" then "set-cookie: b", GetHeader("SET-COOKIE")
    // gives "a".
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
    // Every entry with the same name is dropped and one is appended at the end. With the list A,
    // B, C, setting A leaves B, C, A.
    RemoveHeader(name);
    list_.emplace_back(to_utf8(name), to_utf8(value));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override {
    if (!name) return E_INVALIDARG;
    // Removing an absent name leaves the list unchanged and still returns S_OK.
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

}  // namespace qb_fake
