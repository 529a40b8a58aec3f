#pragma once
// Where the running program's own file lies. Files shipped beside the
// program (a bundled "models" folder) are looked for there.
#include <filesystem>
#include <optional>

namespace qb {

// The folder that holds the running executable, with links resolved; none
// when the system cannot say.
std::optional<std::filesystem::path> running_program_folder();

}  // namespace qb
