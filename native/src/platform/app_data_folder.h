#pragma once
// Where programs keep their data for the user, before any machine is open
// (the program's data folder, and the simulated machine inside it, are
// found from it).
#include <filesystem>
#include <optional>

namespace qb {

// The roaming application-data known folder on Windows; $XDG_DATA_HOME,
// else ~/.local/share, elsewhere. None when it cannot be found.
std::optional<std::filesystem::path> roaming_app_data_folder();

}  // namespace qb
