#include "platform/system_error.h"

#include <utility>

namespace qb {

ErrorKind system_error_kind(const std::error_code& ec) {
  static const std::pair<std::errc, ErrorKind> kinds[] = {
      {std::errc::no_such_file_or_directory, ErrorKind::NotFound},
      {std::errc::permission_denied, ErrorKind::AccessDenied},
      {std::errc::operation_not_permitted, ErrorKind::AccessDenied},
      {std::errc::device_or_resource_busy, ErrorKind::Busy},
      {std::errc::text_file_busy, ErrorKind::Busy},
      {std::errc::resource_unavailable_try_again, ErrorKind::Busy},
      {std::errc::invalid_argument, ErrorKind::InvalidArgument},
      {std::errc::filename_too_long, ErrorKind::InvalidArgument},
      {std::errc::file_exists, ErrorKind::AlreadyExists},
      {std::errc::directory_not_empty, ErrorKind::NotEmpty},
      {std::errc::not_a_directory, ErrorKind::NotADirectory},
      {std::errc::is_a_directory, ErrorKind::IsADirectory},
      {std::errc::timed_out, ErrorKind::TimedOut},
      {std::errc::operation_canceled, ErrorKind::Cancelled},
  };
  for (const auto& [condition, kind] : kinds) {
    if (ec == condition) return kind;
  }
  return ErrorKind::Other;
}

Error system_error(const std::error_code& ec, const std::string& prefix) {
  return Error(prefix + ec.message() + " (os error " + std::to_string(ec.value()) + ")", system_error_kind(ec));
}

}  // namespace qb
