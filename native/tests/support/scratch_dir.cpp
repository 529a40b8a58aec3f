#include "support/scratch_dir.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace qb::test {

ScratchDir::ScratchDir() {
  // A random name that create_directory claims only when no other test
  // process holds it, so parallel test runs never share a folder.
  std::random_device random;
  const auto temp = std::filesystem::temp_directory_path();
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "qb-test-";
    for (int i = 0; i < 10; ++i) name.push_back(kDigits[random() % 36]);
    std::error_code ec;
    if (std::filesystem::create_directory(temp / name, ec)) {
      path_ = temp / name;
      return;
    }
    if (ec) throw std::runtime_error("cannot create a scratch folder: " + ec.message());
  }
  throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qb::test
