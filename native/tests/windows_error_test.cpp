#include "platform/windows_error.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

TEST(WindowsErrorText, KnownCodesCarryTheSystemMessage) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {2, "The system cannot find the file specified. (os error 2)"},
      {3, "The system cannot find the path specified. (os error 3)"},
      {5, "Access is denied. (os error 5)"},
      {87, "The parameter is incorrect. (os error 87)"},
      {234, "More data is available. (os error 234)"},
      {259, "No more data is available. (os error 259)"},
      {1060, "The specified service does not exist as an installed service. (os error 1060)"},
      {1062, "The service has not been started. (os error 1062)"},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_error_text(c.code), c.text);
}

TEST(WindowsErrorText, UnknownCodesNameTheLookupFailure) {
  EXPECT_EQ(windows_error_text(99999), "OS Error 99999 (FormatMessageW() returned error 317)");
  EXPECT_EQ(windows_error_text(4242, 15100), "OS Error 4242 (FormatMessageW() returned error 15100)");
}

// The codes callers decide on map to their kind, and the error made from a
// code carries both its unchanged text and that kind.
TEST(WindowsErrorKind, CodesMapToTheKindCallersDecideOn) {
  struct Case {
    uint32_t code;
    ErrorKind kind;
  };
  const Case cases[] = {
      {2, ErrorKind::NotFound},         {3, ErrorKind::NotFound},         {15, ErrorKind::NotFound},
      {53, ErrorKind::NotFound},        {1060, ErrorKind::NotFound},      {11001, ErrorKind::NotFound},
      {5, ErrorKind::AccessDenied},     {32, ErrorKind::Busy},            {33, ErrorKind::Busy},
      {170, ErrorKind::Busy},           {87, ErrorKind::InvalidArgument}, {123, ErrorKind::InvalidArgument},
      {161, ErrorKind::InvalidArgument}, {80, ErrorKind::AlreadyExists},  {183, ErrorKind::AlreadyExists},
      {145, ErrorKind::NotEmpty},       {267, ErrorKind::NotADirectory},  {258, ErrorKind::TimedOut},
      {1053, ErrorKind::TimedOut},      {1460, ErrorKind::TimedOut},      {1223, ErrorKind::Cancelled},
      // Codes nobody decides on stay Other, whatever their text says.
      {0, ErrorKind::Other},            {6, ErrorKind::Other},            {234, ErrorKind::Other},
      {1062, ErrorKind::Other},         {99999, ErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(windows_error_kind(c.code), c.kind);
    const Error e = windows_error(c.code, "cannot open x: ");
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.text, "cannot open x: " + windows_error_text(c.code));
  }
}

}  // namespace
}  // namespace qb
