#include "support/scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace qb::test {

ScratchDir::ScratchDir() {
  // mkdtemp picks a name no other test process holds, so parallel test
  // runs never share a folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "qb-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qb::test
