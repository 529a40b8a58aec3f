#pragma once
// A std::error_code from the standard library (std::filesystem above all)
// as an Error: the same "{message} (os error {code})" text as every other
// platform failure, and the kind the code stands for, so a caller decides
// on it as on a failure from the platform layer.
#include <string>
#include <system_error>

#include "util/result.h"

namespace qb {

// The kind `ec` stands for, judged by the portable condition it matches;
// Other for every condition callers do not decide on.
ErrorKind system_error_kind(const std::error_code& ec);

// `prefix` goes before the system text ("cannot create {folder}: ").
Error system_error(const std::error_code& ec, const std::string& prefix = {});

}  // namespace qb
