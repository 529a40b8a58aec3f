#include "platform/posix/posix_error.h"

#include <cerrno>
#include <cstring>

namespace qb {

std::string posix_errno_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

ErrorKind posix_error_kind(int err) {
  switch (err) {
    case ENOENT: return ErrorKind::NotFound;
    case EACCES:
    case EPERM: return ErrorKind::AccessDenied;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return ErrorKind::Busy;
    case EINVAL:
    case ENAMETOOLONG: return ErrorKind::InvalidArgument;
    case EEXIST: return ErrorKind::AlreadyExists;
    case ENOTEMPTY: return ErrorKind::NotEmpty;
    case ENOTDIR: return ErrorKind::NotADirectory;
    case EISDIR: return ErrorKind::IsADirectory;
    case ETIMEDOUT: return ErrorKind::TimedOut;
    case ECANCELED: return ErrorKind::Cancelled;
    default: return ErrorKind::Other;
  }
}

Error posix_error(int err, const std::string& prefix) { return Error(prefix + posix_errno_text(err), posix_error_kind(err)); }

}  // namespace qb
