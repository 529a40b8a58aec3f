#pragma once
// Environment variables and the well-known folders of the current user.
//
// Every path here is in the machine's own form: on Windows and on the
// simulated machine a Windows path ("C:\Users\User\AppData\Local"). Hand such
// paths to FileSystem, which knows where they really live.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace qb {

class Environment {
 public:
  virtual ~Environment() = default;

  // The variable's value; none when it is not set or its value is not valid
  // Unicode. Names are compared without regard to case, as Windows does.
  virtual std::optional<std::string> variable(const std::string& name) = 0;

  // FOLDERID_RoamingAppData ("C:\Users\User\AppData\Roaming"). An error when
  // the folder cannot be resolved.
  virtual Result<std::string> roaming_app_data() = 0;
  // FOLDERID_LocalAppData ("C:\Users\User\AppData\Local").
  virtual Result<std::string> local_app_data() = 0;
  // FOLDERID_Profile ("C:\Users\User").
  virtual Result<std::string> user_profile() = 0;
  // The Windows folder ("C:\Windows").
  virtual Result<std::string> windows_folder() = 0;
  // FOLDERID_ProgramFiles and FOLDERID_ProgramFilesX86 ("C:\Program Files",
  // "C:\Program Files (x86)"); those that resolve.
  virtual std::vector<std::string> program_files_folders() = 0;
  // The temporary folder as GetTempPath2W reports it: with a closing
  // backslash ("C:\Users\User\AppData\Local\Temp\").
  virtual Result<std::string> temp_path() = 0;
};

// What GetTempPath2W answers for a process that does not run as SYSTEM,
// worked out from the variables: the first of TMP, TEMP, USERPROFILE that is
// set, else the Windows folder; with a backslash added when it has none.
std::string temp_path_from_variables(const std::function<std::optional<std::string>(const std::string&)>& variable,
                                     const std::string& windows_folder);

}  // namespace qb
