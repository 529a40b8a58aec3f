#include "shell/download_names.h"

#include <system_error>

namespace qb {

namespace {

constexpr size_t kMaxNameBytes = 200;
constexpr unsigned kMaxNumberedNames = 9999;

// Cuts at a UTF-8 sequence boundary so the name stays valid text.
std::string cut_utf8(std::string text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  // Only the last component counts, whichever separator the page used.
  const size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
      continue;
    }
    name.push_back(c);
  }
  // No hidden files, and nothing that names the folder itself.
  const size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  name = cut_utf8(std::move(name), kMaxNameBytes);
  return name.empty() ? "download" : name;
}

namespace {

std::filesystem::path utf8_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::optional<std::filesystem::path> unused_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  // Names are UTF-8 text. A path made from a plain std::string would read
  // it in the system's code page on Windows and garble every other letter.
  std::filesystem::path candidate = folder / utf8_path(name);
  if (!exists(candidate)) return candidate;
  const std::filesystem::path plain = utf8_path(name);
  const std::string stem = utf8_text(plain.stem());
  const std::string ext = utf8_text(plain.extension());
  for (unsigned n = 1; n <= kMaxNumberedNames; ++n) {
    candidate = folder / utf8_path(stem + " (" + std::to_string(n) + ")" + ext);
    if (!exists(candidate)) return candidate;
  }
  return std::nullopt;
}

bool download_name_taken(const std::filesystem::path& path) {
  // A missing name comes back as not_found with the error code set as
  // well, so the code alone says nothing; any other failure leaves the
  // type "none", which counts as taken.
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace qb
