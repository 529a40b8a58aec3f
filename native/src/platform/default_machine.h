#pragma once
// The machine a build of the program works on: the simulated Windows PC
// (kept inside the data folder) on Linux, the real computer on Windows.
#include <filesystem>
#include <memory>

#include "platform/machine.h"
#include "util/result.h"

namespace qb {

Result<std::shared_ptr<Machine>> open_default_machine(const std::filesystem::path& data_dir);

}  // namespace qb
