/*
 * Keeps the fake browser's shared state: the UI thread's id, and the lists of web views and
 * controllers, with the view list guarded by views_mutex. Small text helpers (substring test,
 * lowercase, trim, wildcard match) and a bounded stream reader serve the fake's other code. Answer
 * finds headers case-insensitively and reports itself as JSON for the log.
 */
#include "fake_browser.h"

#include "fake_browser_parts.h"

namespace qb_fake {

DWORD ui_thread = 0;
std::mutex views_mutex;
// all_web_views() returns a copy of these Refs under the lock, so callers walk the list without
// holding it.
std::vector<Ref<FakeWebView>> views;
std::vector<Ref<FakeController>> controllers;
// The address whose WebResourceRequested handlers run now: the engine
// makes responses for one request at a time.
std::wstring current_request_uri;

bool contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t");
  // Only spaces and tabs are trimmed; an all-blank string gives "".
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// "*" any run of characters, "?" one character: the filter syntax.
bool wildcard_match(const wchar_t* pattern, const wchar_t* text) {
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*text) {
    if (*pattern == L'*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == L'?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == 0;
}

// Bounded, so a host that hands over an endless stream cannot hang the fake.
std::string read_stream(IStream* stream) {
  std::string out;
  if (!stream) return out;
  LARGE_INTEGER zero{};
  // Rewinds first, so a stream the host left at its end is still read whole.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  char buf[65536];
  for (;;) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(buf, sizeof buf, &got);
    if (got > 0) out.append(buf, got);
    // Stops on a failed read, a zero-byte read, or once more than 64 MiB are held; the last read
    // can add up to 64 KiB beyond that.
    if (FAILED(hr) || got == 0 || out.size() > (64u << 20)) break;
  }
  return out;
}

bool on_ui_thread() { return GetCurrentThreadId() == ui_thread; }
void set_ui_thread() { ui_thread = GetCurrentThreadId(); }

std::vector<Ref<FakeWebView>> all_web_views() {
  std::lock_guard<std::mutex> lock(views_mutex);
  return views;
}

std::string Answer::header(const std::string& name) const {
  for (const auto& h : headers) {
    // Both names are lowercased before comparing; the first matching header wins.
    if (lower(h.first) == lower(name)) return h.second;
  }
  return std::string();
}

json Answer::to_json() const {
  json headers_json = json::array();
  for (const auto& h : headers) headers_json.push_back(json::array({h.first, h.second}));
  // "head" is at most the body's first 64 bytes; "nosniff" is true for that value in any letter
  // case.
  return {
      {"filtered", filtered},
      {"answered", answered},
      {"status", status},
      {"reason", reason},
      {"content_type", header("Content-Type")},
      {"csp", header("Content-Security-Policy")},
      {"nosniff", lower(header("X-Content-Type-Options")) == "nosniff"},
      {"headers", headers_json},
      {"bytes", body.size()},
      {"head", body.substr(0, 64)},
  };
}

}  // namespace qb_fake
