#pragma once
// POSIX failures as errors: the text "{strerror} (os error {errno})", the
// form the users of these texts show unchanged, and the ErrorKind the errno
// stands for, which is what callers decide on.
#include <string>

#include "util/result.h"

namespace qb {

std::string posix_errno_text(int err);

// The kind `err` stands for; Other for every errno callers do not decide on.
ErrorKind posix_error_kind(int err);

// `prefix` goes before the system text ("cannot lock {folder}: ").
Error posix_error(int err, const std::string& prefix = {});

}  // namespace qb
