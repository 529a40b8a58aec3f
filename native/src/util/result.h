#pragma once
// Errors cross module boundaries as values that carry their display text,
// and beside it the kind of failure, so a caller that must tell "not found"
// from "access denied" asks the kind and never reads the text back.
// Result<T> holds either a value or an Error; Result<void> only reports.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qb {

// What a failure was, as far as a caller decides on it. The system's own
// codes map onto these where they are made (platform/windows_error.h for
// Windows codes, platform/posix/posix_error.h for errno); everything else is
// Other.
enum class ErrorKind {
  Other,
  NotFound,          // the file, path, key, value or service does not exist
  AccessDenied,      // refused for lack of rights, or the object refuses the change
  Busy,              // held by another process (sharing or lock violation, EBUSY)
  InvalidArgument,   // the request itself was malformed
  AlreadyExists,     // a create or insert met an existing object of that name
  NotEmpty,          // a folder to remove still holds entries
  NotADirectory,     // a path step or a folder operation met something else
  IsADirectory,      // a file operation met a folder
  TimedOut,
  Cancelled,
};

struct Error {
  std::string text;
  ErrorKind kind = ErrorKind::Other;
  Error() = default;
  explicit Error(std::string t, ErrorKind k = ErrorKind::Other) : text(std::move(t)), kind(k) {}
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }
  const std::string& error_text() const { return error().text; }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : e_(std::move(error)) {}
  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *e_; }
  const std::string& error_text() const { return e_->text; }

 private:
  std::optional<Error> e_;
};

inline Error make_error(std::string text) { return Error(std::move(text)); }

}  // namespace qb
