/*
 * Looks up the user's Downloads folder; returns an empty string when the shell lookup fails.
 */
#include "fake_downloads.h"

namespace qb_fake {

std::wstring user_downloads_folder() {
  PWSTR path = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path)) && path) out = path;
  if (path) CoTaskMemFree(path);
  return out;
}

}  // namespace qb_fake
