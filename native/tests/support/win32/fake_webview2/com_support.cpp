/*
 * Holds the out-of-line parts of the fake's COM helpers: the nesting count behind
 * InHostHandler::any(), logging of interfaces QueryInterface refused, conversion between UTF-8 and
 * UTF-16, and string out parameters allocated with CoTaskMemAlloc.
 */
#include "com_support.h"

#include <objbase.h>

#include "fake_log.h"

namespace qb_fake {

int InHostHandler::depth_ = 0;

void note_refused_interface(const char* object, REFIID riid) {
  // IMarshal, INoMarshal and friends are asked by COM itself; the fake
  // never crosses apartments.
  static const IID asked_by_com[] = {IID_IMarshal, IID_INoMarshal, IID_IAgileObject};
  for (const auto& iid : asked_by_com) {
    if (IsEqualIID(riid, iid)) return;
  }
  // 64 wide characters fit the braced GUID text of 38 characters plus its terminator.
  wchar_t text[64] = {};
  StringFromGUID2(riid, text, 64);
  log_event("interface_refused", {{"object", object}, {"iid", to_utf8(text)}});
}

std::string to_utf8(const wchar_t* text) {
  if (!text || !*text) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With length -1 the count includes the terminating null, so n - 1 is the text's length; 0 on
  // failure.
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string to_utf8(const std::wstring& text) { return to_utf8(text.c_str()); }

std::wstring to_wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // With an explicit length the count has no terminator in it, so the wstring holds exactly the
  // converted characters.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

HRESULT hand_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The terminator is copied too; the caller frees the block with CoTaskMemFree.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  memcpy(copy, text.c_str(), bytes);
  *out = copy;
  return S_OK;
}

}  // namespace qb_fake
