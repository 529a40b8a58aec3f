#pragma once
// Saves what a page offers for download (an exported report, a database
// backup) into the user's Downloads folder without asking, under a name
// that never replaces an existing file.
#include <webkit2/webkit2.h>

#include "shell/webkit/web_window.h"

namespace qb {

// Applies to every download of the views of `web`; `trace` (may be empty)
// gets "download saving: {path}", "download saved: {path}" or
// "download failed: {text}".
void save_downloads_to_user_folder(WebKitWebContext* web, WindowTrace trace);

}  // namespace qb
