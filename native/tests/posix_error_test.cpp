#include "platform/posix/posix_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace qb {
namespace {

TEST(PosixErrorKind, ErrnoValuesMapToTheKindCallersDecideOn) {
  struct Case {
    int err;
    ErrorKind kind;
  };
  const Case cases[] = {
      {ENOENT, ErrorKind::NotFound},        {EACCES, ErrorKind::AccessDenied},   {EPERM, ErrorKind::AccessDenied},
      {EBUSY, ErrorKind::Busy},             {EWOULDBLOCK, ErrorKind::Busy},      {EINVAL, ErrorKind::InvalidArgument},
      {EEXIST, ErrorKind::AlreadyExists},   {ENOTEMPTY, ErrorKind::NotEmpty},    {ENOTDIR, ErrorKind::NotADirectory},
      {EISDIR, ErrorKind::IsADirectory},    {ETIMEDOUT, ErrorKind::TimedOut},    {EIO, ErrorKind::Other},
      {ENOSPC, ErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Error e = posix_error(c.err, "cannot lock /x: ");
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.text, "cannot lock /x: " + std::string(std::strerror(c.err)) + " (os error " + std::to_string(c.err) + ")");
  }
}

}  // namespace
}  // namespace qb
