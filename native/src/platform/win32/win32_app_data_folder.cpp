#include "platform/app_data_folder.h"

#include "platform/win32/win32_util.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace qb {

std::optional<std::filesystem::path> roaming_app_data_folder() {
  PWSTR path = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && path) out = std::filesystem::path(path);
  ::CoTaskMemFree(path);
  return out;
}

}  // namespace qb
