#include "fake_log.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace qb_fake {

namespace {

std::mutex log_mutex;
const ULONGLONG loaded_at = GetTickCount64();

std::FILE* open_log() {
  wchar_t path[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(L"QB_FAKE_WEBVIEW2_LOG", path, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return nullptr;
  return _wfopen(path, L"ab");
}

}  // namespace

void log_event(const char* ev, json fields) {
  fields["ev"] = ev;
  fields["ms"] = GetTickCount64() - loaded_at;
  fields["thread"] = GetCurrentThreadId();
  // Text from the host need not be valid UTF-8; the log line must stay JSON.
  const std::string line = fields.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  std::lock_guard<std::mutex> lock(log_mutex);
  static std::FILE* file = open_log();
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}

}  // namespace qb_fake
