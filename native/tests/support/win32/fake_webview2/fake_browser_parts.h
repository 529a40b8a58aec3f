#pragma once
// What the pieces of the fake browser share (fake_browser.cpp holds it):
// the UI thread, every view and controller made, the address whose
// resource handlers run now, and small text helpers.
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "fake_browser.h"

namespace qb_fake {

extern DWORD ui_thread;
extern std::mutex views_mutex;
extern std::vector<Ref<FakeWebView>> views;
extern std::vector<Ref<FakeController>> controllers;
// The address whose WebResourceRequested handlers run now: the engine
// makes responses for one request at a time.
extern std::wstring current_request_uri;

bool contains(const std::wstring& text, const wchar_t* part);
std::string lower(std::string s);
std::string trimmed(std::string s);
// "*" any run of characters, "?" one character: the filter syntax.
bool wildcard_match(const wchar_t* pattern, const wchar_t* text);
// Bounded, so a host that hands over an endless stream cannot hang the fake.
std::string read_stream(IStream* stream);

}  // namespace qb_fake
