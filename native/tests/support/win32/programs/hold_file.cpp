// qb-hold-file: holds a file as a running program holds its own files, for
// the package tests under Wine, which lets a running program's files be
// replaced: others may read the file, none may write or remove it.
//
//   qb-hold-file PATH UNTIL
//
// prints "held" once it holds PATH (or "cannot hold: CODE" and exits 1) and
// holds it until the file UNTIL exists. (Not until its input ends: the
// Wine processes started meanwhile keep a pipe's writing end open.)
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count != 3) {
    std::fprintf(stderr, "usage: qb-hold-file PATH UNTIL\n");
    return 2;
  }
  HANDLE file = CreateFileW(args[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot hold: %lu\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (GetFileAttributesW(args[2]) == INVALID_FILE_ATTRIBUTES) Sleep(100);
  CloseHandle(file);
  LocalFree(args);
  return 0;
}
