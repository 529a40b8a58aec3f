#pragma once
// Windows error codes as display texts and kinds. Every platform failure
// that stands for a Windows call carries "{message} (os error {code})", the
// form the users of these texts show unchanged, and the ErrorKind its code
// maps to, which is what callers decide on; the simulated machine produces
// the same texts and kinds so both behave alike.
#include <cstdint>
#include <optional>
#include <string>

#include "util/result.h"

namespace qb {

namespace win_error {
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kInvalidDrive = 15;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kLockViolation = 33;
inline constexpr uint32_t kBadNetPath = 53;
inline constexpr uint32_t kFileExists = 80;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kDirNotEmpty = 145;
inline constexpr uint32_t kBadPathName = 161;
inline constexpr uint32_t kBusy = 170;
inline constexpr uint32_t kAlreadyExists = 183;
inline constexpr uint32_t kBadExeFormat = 193;
inline constexpr uint32_t kMoreData = 234;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kNoMoreItems = 259;
inline constexpr uint32_t kDirectory = 267;
inline constexpr uint32_t kMessageNotFound = 317;  // ERROR_MR_MID_NOT_FOUND
inline constexpr uint32_t kKeyDeleted = 1018;
inline constexpr uint32_t kDependentServicesRunning = 1051;
inline constexpr uint32_t kInvalidServiceControl = 1052;
inline constexpr uint32_t kServiceRequestTimeout = 1053;
inline constexpr uint32_t kServiceAlreadyRunning = 1056;
inline constexpr uint32_t kServiceDisabled = 1058;
inline constexpr uint32_t kServiceDoesNotExist = 1060;
inline constexpr uint32_t kServiceNotActive = 1062;
inline constexpr uint32_t kServiceMarkedForDelete = 1072;
inline constexpr uint32_t kCancelled = 1223;
inline constexpr uint32_t kTimeout = 1460;
inline constexpr uint32_t kHostNotFound = 11001;  // WSAHOST_NOT_FOUND
}  // namespace win_error

// The system's message for `code` from our table, or none when the table has
// no entry. Texts are the default-language ones, inserts left as written,
// trailing white space removed.
std::optional<std::string> windows_message(uint32_t code);

// "{message} (os error {code})", or for a code without a message
// "OS Error {code} (FormatMessageW() returned error {lookup_error})".
// `lookup_error` is what the message lookup failed with; 317 is what
// FormatMessageW reports for an unknown message id.
std::string windows_error_text(uint32_t code, uint32_t lookup_error = win_error::kMessageNotFound);

// The kind a Windows error code stands for; Other for every code callers do
// not decide on.
ErrorKind windows_error_kind(uint32_t code);

// `prefix` goes before the text ("cannot listen on ...: ").
inline Error windows_error(uint32_t code, const std::string& prefix = {}) {
  return Error(prefix + windows_error_text(code), windows_error_kind(code));
}

}  // namespace qb
