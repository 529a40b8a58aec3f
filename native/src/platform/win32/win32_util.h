#pragma once
// Small shared pieces of the Windows implementations: wide-text conversion,
// the system's error texts and handle ownership.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/windows_error.h"
#include "util/result.h"

namespace qb::win32 {

std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string from_wide(std::wstring_view wide);

// "{message} (os error {code})" with the system's own message, inserts
// ignored and trailing white space removed; the "OS Error" form when the
// system has no message. error() carries the code's kind beside it.
std::string error_text(DWORD code);
inline Error error(DWORD code) { return Error(error_text(code), windows_error_kind(code)); }
inline Error last_error() { return error(::GetLastError()); }

// Owns a kernel handle; INVALID_HANDLE_VALUE and null both mean none.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.release();
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return h_; }
  HANDLE* out() {
    reset();
    return &h_;
  }
  bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset() {
    if (valid()) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// The System32 folder, with a closing backslash.
std::wstring system_directory();

// A window that other programs and the system can reach but nobody sees: a
// top-level window (a message-only one hears no session end and is found by
// no FindWindow), never shown, and a tool window, so that nothing lists it.
// Of class `class_name`, registered here with `proc` (a class registered
// already is used as it is); made on the calling thread, whose messages
// reach it. Null when it could not be made.
HWND create_hidden_window(const wchar_t* class_name, WNDPROC proc);

}  // namespace qb::win32
