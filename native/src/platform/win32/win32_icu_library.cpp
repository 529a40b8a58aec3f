// The ICU table filled from the system's own icu.dll, which Windows has
// carried since Windows 10 version 1903. Only System32 is searched, never
// the program's folder or the current one, so no ICU of someone else's
// making is picked up by a program that runs elevated. The library stays
// loaded for the life of the program: the table points into it.
#include "platform/win32/win32_util.h"
#include "util/icu_functions.h"

namespace qb {

IcuLibrary load_system_icu() {
  IcuLibrary out;
  const HMODULE library = ::LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) {
    out.problem = "the system's ICU library (icu.dll, part of Windows 10 version 1903 and later) could not be loaded: " +
                  win32::error_text(::GetLastError());
    return out;
  }
  const auto find = [library](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(library, name)); };
  IcuLibrary bound = bind_icu_functions("icu.dll", find);
  if (!bound.functions) ::FreeLibrary(library);
  return bound;
}

}  // namespace qb
