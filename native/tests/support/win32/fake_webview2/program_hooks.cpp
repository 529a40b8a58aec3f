#include "program_hooks.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "com_support.h"
#include "fake_log.h"
#include "window_watch.h"

namespace qb_fake {

namespace {

using SetForegroundWindowFn = BOOL(WINAPI*)(HWND);
using FlashWindowExFn = BOOL(WINAPI*)(PFLASHWINFO);
using BlockReasonCreateFn = BOOL(WINAPI*)(HWND, LPCWSTR);
using BlockReasonDestroyFn = BOOL(WINAPI*)(HWND);

SetForegroundWindowFn real_set_foreground = nullptr;
FlashWindowExFn real_flash = nullptr;
BlockReasonCreateFn real_block_create = nullptr;
BlockReasonDestroyFn real_block_destroy = nullptr;

std::atomic<bool> refusing{false};
std::mutex reason_mutex;
std::string reason;

// The program's name for one of its windows ("w2"), else its class.
std::string name_for(HWND window) {
  const std::string name = window_name(window);
  if (!name.empty()) return name;
  wchar_t cls[128] = {};
  GetClassNameW(window, cls, 128);
  return to_utf8(cls);
}

BOOL WINAPI set_foreground(HWND window) {
  if (refusing) {
    log_event("foreground_refused", {{"window", name_for(window)}});
    return FALSE;
  }
  const BOOL done = real_set_foreground(window);
  log_event("foreground_asked", {{"window", name_for(window)}, {"done", done != FALSE}});
  return done;
}

BOOL WINAPI flash(PFLASHWINFO info) {
  if (!info) return real_flash(info);
  log_event("window_flashed", {{"window", name_for(info->hwnd)},
                               {"tray", (info->dwFlags & FLASHW_TRAY) != 0},
                               {"until_foreground", (info->dwFlags & FLASHW_TIMERNOFG) == FLASHW_TIMERNOFG}});
  return real_flash(info);
}

// Windows keeps the reason with the window and shows it on its "preventing
// sign-out" screen; a top-level window of the caller is all it needs.
BOOL WINAPI block_create(HWND window, LPCWSTR text) {
  real_block_create(window, text);
  const std::string said = text ? to_utf8(text) : std::string();
  {
    std::lock_guard<std::mutex> lock(reason_mutex);
    reason = said;
  }
  log_event("end_block_reason", {{"window", name_for(window)}, {"text", said}});
  return IsWindow(window) ? TRUE : FALSE;
}

BOOL WINAPI block_destroy(HWND window) {
  real_block_destroy(window);
  {
    std::lock_guard<std::mutex> lock(reason_mutex);
    reason.clear();
  }
  log_event("end_block_removed", {{"window", name_for(window)}});
  return TRUE;
}

struct Hook {
  const char* name;
  void* replacement;
  void** original;
};

// Replaces the program's import slots of user32's `hooks`, keeping what
// they held.
int patch_imports(Hook* hooks, size_t count) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return 0;
  int patched = 0;
  for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
    if (_stricmp(reinterpret_cast<const char*>(base + desc->Name), "user32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk
                                                                                      : desc->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), hooks[i].name) != 0) continue;
        DWORD was = 0;
        if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was)) continue;
        *hooks[i].original = reinterpret_cast<void*>(slots->u1.Function);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(hooks[i].replacement);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
        ++patched;
      }
    }
  }
  return patched;
}

}  // namespace

void hook_program_imports() {
  static std::once_flag once;
  std::call_once(once, [] {
    // What the program does not import keeps user32's own, for the log.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    real_set_foreground = reinterpret_cast<SetForegroundWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetForegroundWindow")));
    real_flash = reinterpret_cast<FlashWindowExFn>(reinterpret_cast<void*>(GetProcAddress(user32, "FlashWindowEx")));
    real_block_create = reinterpret_cast<BlockReasonCreateFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ShutdownBlockReasonCreate")));
    real_block_destroy = reinterpret_cast<BlockReasonDestroyFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ShutdownBlockReasonDestroy")));
    Hook hooks[] = {
        {"SetForegroundWindow", reinterpret_cast<void*>(&set_foreground), reinterpret_cast<void**>(&real_set_foreground)},
        {"FlashWindowEx", reinterpret_cast<void*>(&flash), reinterpret_cast<void**>(&real_flash)},
        {"ShutdownBlockReasonCreate", reinterpret_cast<void*>(&block_create),
         reinterpret_cast<void**>(&real_block_create)},
        {"ShutdownBlockReasonDestroy", reinterpret_cast<void*>(&block_destroy),
         reinterpret_cast<void**>(&real_block_destroy)},
    };
    const int patched = patch_imports(hooks, sizeof hooks / sizeof hooks[0]);
    log_event("imports_hooked", {{"count", patched}});
  });
}

void refuse_foreground(bool refuse) { refusing = refuse; }

std::string end_block_reason() {
  std::lock_guard<std::mutex> lock(reason_mutex);
  return reason;
}

}  // namespace qb_fake
