#include "fake_resources.h"

namespace qb_fake {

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

}  // namespace qb_fake
