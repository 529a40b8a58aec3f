#include "platform/windows_error.h"

#include "platform/windows_error_messages.h"

namespace qb {

std::optional<std::string> windows_message(uint32_t code) {
  for (const auto& m : kWindowsMessages) {
    if (m.code == code) return std::string(m.text);
  }
  return std::nullopt;
}

std::string windows_error_text(uint32_t code, uint32_t lookup_error) {
  if (auto msg = windows_message(code)) {
    return *msg + " (os error " + std::to_string(code) + ")";
  }
  return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " + std::to_string(lookup_error) +
         ")";
}

ErrorKind windows_error_kind(uint32_t code) {
  using namespace win_error;
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
    case kInvalidDrive:
    case kBadNetPath:
    case kServiceDoesNotExist:
    case kHostNotFound: return ErrorKind::NotFound;
    case kAccessDenied: return ErrorKind::AccessDenied;
    case kSharingViolation:
    case kLockViolation:
    case kBusy: return ErrorKind::Busy;
    case kInvalidParameter:
    case kInvalidName:
    case kBadPathName: return ErrorKind::InvalidArgument;
    case kFileExists:
    case kAlreadyExists: return ErrorKind::AlreadyExists;
    case kDirNotEmpty: return ErrorKind::NotEmpty;
    case kDirectory: return ErrorKind::NotADirectory;
    case kWaitTimeout:
    case kServiceRequestTimeout:
    case kTimeout: return ErrorKind::TimedOut;
    case kCancelled: return ErrorKind::Cancelled;
    default: return ErrorKind::Other;
  }
}

}  // namespace qb
