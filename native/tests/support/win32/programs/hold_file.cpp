// qb-hold-file: holds a file as a running program holds its own files, for
// the package tests under Wine, which lets a running program's files be
// replaced: others may read the file, none may write or remove it.
//
//   qb-hold-file PATH
//
// prints "held" once it holds the file (or "cannot hold: CODE" and exits 1)
// and holds it until its standard input ends.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args || count != 2) {
    std::fprintf(stderr, "usage: qb-hold-file PATH\n");
    return 2;
  }
  HANDLE file = CreateFileW(args[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot hold: %lu\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char buf[256];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  LocalFree(args);
  return 0;
}
