// The ICU table filled from the system's own icu.dll, which Windows has
// carried since Windows 10 version 1903. Only System32 is searched, never
// the program's folder or the current one, so no ICU of someone else's
// making is picked up by a program that runs elevated. The library stays
// loaded for the life of the program: the table points into it.
#include "platform/win32/win32_util.h"
#include "util/icu_functions.h"

namespace qb {
namespace {

template <class Function>
bool bind(HMODULE library, const char* name, Function& slot, std::string& problem) {
  const FARPROC found = ::GetProcAddress(library, name);
  if (found == nullptr) {
    problem = std::string("the system's ICU library (icu.dll) has no function ") + name;
    return false;
  }
  slot = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
  return true;
}

IcuLibrary load_system_icu() {
  IcuLibrary out;
  const HMODULE library = ::LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) {
    out.problem = "the system's ICU library (icu.dll, part of Windows 10 version 1903 and later) could not be loaded: " +
                  win32::error_text(::GetLastError());
    return out;
  }
  static IcuFunctions functions{};
  const bool complete = bind(library, "u_hasBinaryProperty", functions.has_binary_property, out.problem) &&
                        bind(library, "u_charType", functions.char_type, out.problem) &&
                        bind(library, "u_strToLower", functions.str_to_lower, out.problem) &&
                        bind(library, "u_strCaseCompare", functions.str_case_compare, out.problem) &&
                        bind(library, "unorm2_getNFCInstance", functions.nfc_instance, out.problem) &&
                        bind(library, "unorm2_getNFDInstance", functions.nfd_instance, out.problem) &&
                        bind(library, "unorm2_getNFKCInstance", functions.nfkc_instance, out.problem) &&
                        bind(library, "unorm2_getNFKDInstance", functions.nfkd_instance, out.problem) &&
                        bind(library, "unorm2_normalize", functions.normalize, out.problem) &&
                        bind(library, "u_errorName", functions.error_name, out.problem);
  if (!complete) {
    ::FreeLibrary(library);
    return out;
  }
  out.functions = &functions;
  return out;
}

}  // namespace

const IcuLibrary& system_icu() {
  static const IcuLibrary library = load_system_icu();
  return library;
}

}  // namespace qb
