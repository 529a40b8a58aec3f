/* Forced into the inference library's C files in the Windows build: its
 * CPU backend asks Windows not to throttle its worker threads with
 * THREAD_POWER_THROTTLING_STATE, which Windows 10's SDK has and MinGW-w64 10
 * does not. Newer MinGW-w64 defines it; then this adds nothing. Plain types
 * only, so that no file gets <windows.h> from here. */
#ifndef QB_THREAD_POWER_THROTTLING_COMPAT_H
#define QB_THREAD_POWER_THROTTLING_COMPAT_H
#if defined(_WIN32)
#include <_mingw.h>
#if !defined(THREAD_POWER_THROTTLING_CURRENT_VERSION) && defined(__MINGW64_VERSION_MAJOR) && __MINGW64_VERSION_MAJOR < 11
#define THREAD_POWER_THROTTLING_CURRENT_VERSION 1
#define THREAD_POWER_THROTTLING_EXECUTION_SPEED 0x1
#define THREAD_POWER_THROTTLING_VALID_FLAGS (THREAD_POWER_THROTTLING_EXECUTION_SPEED)
typedef struct _THREAD_POWER_THROTTLING_STATE {
  unsigned long Version;
  unsigned long ControlMask;
  unsigned long StateMask;
} THREAD_POWER_THROTTLING_STATE;
#endif
#endif
#endif
