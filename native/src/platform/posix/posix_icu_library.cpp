// The ICU table filled from the system's ICU (Debian's libicuuc), opened on
// first use rather than linked: most runs of the program never touch a
// character rule, and loading ICU with the program cost every start a few
// milliseconds. The library is the one whose headers the program was built
// with (same major version, so the same versioned entry points), opened by
// its full soname only, and stays loaded for the life of the program: the
// table points into it.
#include <dlfcn.h>

#include "util/icu_functions.h"

// ICU's headers rename every entry point to carry the major version
// (u_charType -> u_charType_72); spelling a name through these macros gives
// the symbol the library exports.
#define QB_ICU_TEXT(x) #x
#define QB_ICU_SYMBOL(x) QB_ICU_TEXT(x)

namespace qb {
namespace {

constexpr const char* kIcuLibrary = "libicuuc.so." QB_ICU_SYMBOL(U_ICU_VERSION_MAJOR_NUM);

template <class Function>
bool bind(void* library, const char* name, Function& slot, std::string& problem) {
  void* found = ::dlsym(library, name);
  if (found == nullptr) {
    problem = std::string("the system's ICU library (") + kIcuLibrary + ") has no function " + name;
    return false;
  }
  slot = reinterpret_cast<Function>(found);
  return true;
}

IcuLibrary load_system_icu() {
  IcuLibrary out;
  void* library = ::dlopen(kIcuLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    out.problem = std::string("the system's ICU library (") + kIcuLibrary + ") could not be loaded" +
                  (why ? std::string(": ") + why : std::string());
    return out;
  }
  static IcuFunctions functions{};
  const bool complete =
      bind(library, QB_ICU_SYMBOL(u_hasBinaryProperty), functions.has_binary_property, out.problem) &&
      bind(library, QB_ICU_SYMBOL(u_charType), functions.char_type, out.problem) &&
      bind(library, QB_ICU_SYMBOL(u_strToLower), functions.str_to_lower, out.problem) &&
      bind(library, QB_ICU_SYMBOL(u_strCaseCompare), functions.str_case_compare, out.problem) &&
      bind(library, QB_ICU_SYMBOL(unorm2_getNFCInstance), functions.nfc_instance, out.problem) &&
      bind(library, QB_ICU_SYMBOL(unorm2_getNFDInstance), functions.nfd_instance, out.problem) &&
      bind(library, QB_ICU_SYMBOL(unorm2_getNFKCInstance), functions.nfkc_instance, out.problem) &&
      bind(library, QB_ICU_SYMBOL(unorm2_getNFKDInstance), functions.nfkd_instance, out.problem) &&
      bind(library, QB_ICU_SYMBOL(unorm2_normalize), functions.normalize, out.problem) &&
      bind(library, QB_ICU_SYMBOL(u_errorName), functions.error_name, out.problem);
  if (!complete) {
    ::dlclose(library);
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
