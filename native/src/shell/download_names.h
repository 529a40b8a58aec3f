#pragma once
// Where a file that a page offers for download is saved: its own name (the
// page's suggestion, made safe) in the user's Downloads folder, never over
// a file that is already there.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// The page's suggested name reduced to a plain file name: only its last
// path component, without control characters, separators or a leading dot,
// at most 200 bytes; "download" when nothing usable is left.
std::string safe_download_name(std::string_view suggested);

// `folder` / `name` when nothing exists there, else the first free
// "stem (n).ext" for n = 1 to 9999; nullopt when every one of those is
// taken (a folder that refuses every look must not spin the caller
// forever). `exists` is injectable for tests.
std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& exists);

// Whether a download must not be written at `path`: anything there counts,
// a dangling link too, and so does a path that cannot be looked at. Only a
// plain "no such file" leaves the name free.
bool download_name_taken(const std::filesystem::path& path);

}  // namespace qb
