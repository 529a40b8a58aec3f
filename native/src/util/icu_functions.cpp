/*
 * Binds ICU's C functions into one table and wraps the few calls the program needs.
 * bind_icu_functions fills a static table through a caller's lookup, and system_icu caches the
 * loaded library in a function-local static. Each text helper converts UTF-8 to UTF-16, calls ICU
 * through fill_utf16, and converts the result back.
 */
#include "util/icu_functions.h"

#include "util/unicode_text.h"

namespace qb {
namespace {

// Runs an ICU call that writes UTF-16 into a buffer, growing the buffer
// once when the first guess is too small (lower-casing and normalisation
// can both lengthen a text).
template <class Call>
bool fill_utf16(std::u16string& out, std::size_t first_guess, Call&& call, UErrorCode& status) {
  // On overflow ICU returns the length it needs; the buffer is resized to exactly that and the
  // call retried once, and a second overflow falls out of the loop as failure.
  out.assign(first_guess, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const int32_t n = call(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
    // A non-positive length with an overflow status gives no usable size, so it falls through to
    // the failure check.
    if (status == U_BUFFER_OVERFLOW_ERROR && n > 0) {
      out.assign(static_cast<std::size_t>(n), u'\0');
      continue;
    }
    if (U_FAILURE(status) || n < 0) return false;
    // Trims the buffer to the units ICU actually wrote.
    out.resize(static_cast<std::size_t>(n));
    return true;
  }
  return false;
}

template <class Function>
bool bind_one(const std::function<void*(const char*)>& find, const char* name, Function& slot, std::string& missing) {
  void* found = find(name);
  if (found == nullptr) {
    missing = name;
    return false;
  }
  slot = reinterpret_cast<Function>(found);
  return true;
}

}  // namespace

const IcuLibrary& system_icu() {
  static const IcuLibrary library = load_system_icu();
  return library;
}

IcuLibrary bind_icu_functions(const std::string& library_name, const std::function<void*(const char* name)>& find) {
  // Static, so the pointer published below stays valid after return. The && chain stops at the
  // first missing name, so `missing` names only that one and later slots stay unfilled.
  static IcuFunctions functions{};
  std::string missing;
  const bool complete =
      bind_one(find, "u_hasBinaryProperty", functions.has_binary_property, missing) &&
      bind_one(find, "u_charType", functions.char_type, missing) &&
      bind_one(find, "u_strToLower", functions.str_to_lower, missing) &&
      bind_one(find, "u_strCaseCompare", functions.str_case_compare, missing) &&
      bind_one(find, "unorm2_getNFCInstance", functions.nfc_instance, missing) &&
      bind_one(find, "unorm2_getNFDInstance", functions.nfd_instance, missing) &&
      bind_one(find, "unorm2_getNFKCInstance", functions.nfkc_instance, missing) &&
      bind_one(find, "unorm2_getNFKDInstance", functions.nfkd_instance, missing) &&
      bind_one(find, "unorm2_normalize", functions.normalize, missing) &&
      bind_one(find, "u_errorName", functions.error_name, missing);
  IcuLibrary out;
  // The table is handed out only when every function bound.
  if (complete) {
    out.functions = &functions;
  } else {
    out.problem = "the system's ICU library (" + library_name + ") has no function " + missing;
  }
  return out;
}

bool icu_is_alphanumeric(const IcuFunctions& icu, char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  // Alphabetic is tested first; otherwise only the three number categories count.
  if (icu.has_binary_property(cp, UCHAR_ALPHABETIC)) return true;
  switch (icu.char_type(cp)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

std::optional<std::string> icu_to_lower_full(const IcuFunctions& icu, std::string_view text) {
  const std::u16string in = utf8_to_utf16(text);
  // Empty input returns an empty string without calling ICU.
  if (in.empty()) return std::string();
  std::u16string out;
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name is the root locale: no Turkish or Lithuanian rules.
  const bool ok = fill_utf16(
      out, in.size() + 16,
      [&](UChar* dest, int32_t capacity, UErrorCode* st) {
        return icu.str_to_lower(dest, capacity, reinterpret_cast<const UChar*>(in.data()),
                                static_cast<int32_t>(in.size()), "", st);
      },
      status);
  if (!ok) return std::nullopt;
  return utf16_to_utf8(out);
}

bool icu_normalize(const IcuFunctions& icu, std::string_view text, NormalForm form, std::string& out,
                   std::string& error) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = nullptr;
  switch (form) {
    case NormalForm::NFC: normalizer = icu.nfc_instance(&status); break;
    case NormalForm::NFD: normalizer = icu.nfd_instance(&status); break;
    case NormalForm::NFKC: normalizer = icu.nfkc_instance(&status); break;
    case NormalForm::NFKD: normalizer = icu.nfkd_instance(&status); break;
  }
  if (U_FAILURE(status) || normalizer == nullptr) {
    // A null normalizer without a failure status still gets an error name, that of
    // U_INTERNAL_PROGRAM_ERROR, so `error` is never left empty.
    error = icu.error_name(U_FAILURE(status) ? status : U_INTERNAL_PROGRAM_ERROR);
    return false;
  }
  const std::u16string in = utf8_to_utf16(text);
  if (in.empty()) {
    out.clear();
    return true;
  }
  // NFKD can grow a text the most (U+FDFA gives 18 characters); the first
  // guess covers ordinary text and the size asked for covers the rest.
  std::u16string result;
  // The first guess is one and a half times the input plus 16, e.g. 166 units for a 100-unit text.
  const bool ok = fill_utf16(
      result, in.size() + in.size() / 2 + 16,
      [&](UChar* dest, int32_t capacity, UErrorCode* st) {
        return icu.normalize(normalizer, reinterpret_cast<const UChar*>(in.data()),
                             static_cast<int32_t>(in.size()), dest, capacity, st);
      },
      status);
  if (!ok) {
    // `status` holds the code from the last attempt that fill_utf16 made.
    error = icu.error_name(status);
    return false;
  }
  out = utf16_to_utf8(result);
  return true;
}

}  // namespace qb
