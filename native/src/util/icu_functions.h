#pragma once
// ICU's C API, as far as the tokenizer, the assistant's text rules and the
// simulated registry use it, behind one table of functions loaded on first
// use: on Linux from the system's ICU (Debian's libicuuc), on Windows from
// the system's own icu.dll (Windows 10 version 1903 and later, from
// System32). Only the C API: it is what icu.dll exports, and its functions
// keep their names, types and constants from one ICU version to the next.
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

struct IcuFunctions {
  UBool (*has_binary_property)(UChar32 c, UProperty which);
  int8_t (*char_type)(UChar32 c);
  int32_t (*str_to_lower)(UChar* dest, int32_t capacity, const UChar* src, int32_t length, const char* locale,
                          UErrorCode* status);
  int32_t (*str_case_compare)(const UChar* s1, int32_t length1, const UChar* s2, int32_t length2, uint32_t options,
                              UErrorCode* status);
  const UNormalizer2* (*nfc_instance)(UErrorCode* status);
  const UNormalizer2* (*nfd_instance)(UErrorCode* status);
  const UNormalizer2* (*nfkc_instance)(UErrorCode* status);
  const UNormalizer2* (*nfkd_instance)(UErrorCode* status);
  int32_t (*normalize)(const UNormalizer2* normalizer, const UChar* src, int32_t length, UChar* dest,
                       int32_t capacity, UErrorCode* status);
  const char* (*error_name)(UErrorCode code);
};

struct IcuLibrary {
  // Null where the system has no usable ICU; `problem` then says why, in a
  // sentence fit for a status line.
  const IcuFunctions* functions = nullptr;
  std::string problem;
};

// The system's ICU, looked up once (thread-safe) and kept for the life of
// the program.
const IcuLibrary& system_icu();

// Opens the system's ICU library and binds its table; each platform has its
// own (platform/posix, platform/win32). Called once, by system_icu().
IcuLibrary load_system_icu();

// The table of a loaded ICU library, `library_name` as a status line names
// it: `find` gives the address of an entry point by its plain ICU name
// (u_charType), or null. With one missing, no table and a problem naming
// it; the caller then lets its library go. Called once per program: the
// table it fills is its own.
IcuLibrary bind_icu_functions(const std::string& library_name, const std::function<void*(const char* name)>& find);

// --- What the table answers, for any table -----------------------------------

// Alphabetic property, or general category Nd, Nl or No.
bool icu_is_alphanumeric(const IcuFunctions& icu, char32_t c);

// Full lower-case mapping in the root locale; ill-formed UTF-8 is read as
// U+FFFD. None when ICU refuses.
std::optional<std::string> icu_to_lower_full(const IcuFunctions& icu, std::string_view text);

enum class NormalForm { NFC, NFD, NFKC, NFKD };

// REQUIRES: `text` is valid UTF-8. False, with `error` set to ICU's error
// name, when ICU refuses.
bool icu_normalize(const IcuFunctions& icu, std::string_view text, NormalForm form, std::string& out,
                   std::string& error);

}  // namespace qb
