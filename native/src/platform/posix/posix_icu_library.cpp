// The ICU table filled from the system's ICU (Debian's libicuuc), opened on
// first use rather than linked: most runs of the program never touch a
// character rule, and loading ICU with the program cost every start a few
// milliseconds. The library is the one whose headers the program was built
// with (same major version, so the same versioned entry points), opened by
// its full soname only, and stays loaded for the life of the program: the
// table points into it.
#include <dlfcn.h>

#include "util/icu_functions.h"

#define QB_ICU_TEXT(x) #x
#define QB_ICU_NUMBER(x) QB_ICU_TEXT(x)

namespace qb {
namespace {

constexpr const char* kIcuLibrary = "libicuuc.so." QB_ICU_NUMBER(U_ICU_VERSION_MAJOR_NUM);
// Debian's ICU exports every entry point with the major version appended
// (u_charType_72).
constexpr const char* kEntryPointSuffix = "_" QB_ICU_NUMBER(U_ICU_VERSION_MAJOR_NUM);

}  // namespace

IcuLibrary load_system_icu() {
  IcuLibrary out;
  void* library = ::dlopen(kIcuLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    out.problem = std::string("the system's ICU library (") + kIcuLibrary + ") could not be loaded" +
                  (why ? std::string(": ") + why : std::string());
    return out;
  }
  const auto find = [library](const char* name) {
    return ::dlsym(library, (name + std::string(kEntryPointSuffix)).c_str());
  };
  IcuLibrary bound = bind_icu_functions(kIcuLibrary, find);
  if (!bound.functions) ::dlclose(library);
  return bound;
}

}  // namespace qb
