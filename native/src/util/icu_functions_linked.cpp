// The table filled from the ICU the program links (Debian's, on Linux), so
// every caller of the table is tested with the same code Windows runs
// against the system's icu.dll.
#include "util/icu_functions.h"

namespace qb {

const IcuLibrary& system_icu() {
  static const IcuFunctions functions{
      &u_hasBinaryProperty,   &u_charType,            &u_strToLower,
      &unorm2_getNFCInstance, &unorm2_getNFDInstance, &unorm2_getNFKCInstance,
      &unorm2_getNFKDInstance, &unorm2_normalize,     &u_errorName,
  };
  static const IcuLibrary library{&functions, {}};
  return library;
}

}  // namespace qb
