#include "platform/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace qb {
namespace {

TEST(SystemError, CodesKeepTheirTextAndMapToTheKindCallersDecideOn) {
  struct Case {
    std::error_code ec;
    ErrorKind kind;
  };
  const Case cases[] = {
      {std::make_error_code(std::errc::no_such_file_or_directory), ErrorKind::NotFound},
      {std::error_code(EACCES, std::generic_category()), ErrorKind::AccessDenied},
      {std::make_error_code(std::errc::not_a_directory), ErrorKind::NotADirectory},
      {std::make_error_code(std::errc::file_exists), ErrorKind::AlreadyExists},
      {std::make_error_code(std::errc::no_space_on_device), ErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ec.message());
    const Error e = system_error(c.ec, "cannot create /x: ");
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.text, "cannot create /x: " + c.ec.message() + " (os error " + std::to_string(c.ec.value()) + ")");
  }
}

// What the setup meets when the data folder's parent is a file.
TEST(SystemError, AFolderUnderAFileIsNotADirectory) {
  const auto file = std::filesystem::temp_directory_path() / "qb-system-error-file";
  { std::FILE* f = std::fopen(file.string().c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  std::error_code ec;
  std::filesystem::create_directories(file / "data", ec);
  std::filesystem::remove(file);
  ASSERT_TRUE(ec);
  EXPECT_EQ(system_error(ec).kind, ErrorKind::NotADirectory);
}

}  // namespace
}  // namespace qb
