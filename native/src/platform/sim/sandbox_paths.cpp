#include "platform/sim/sandbox_paths.h"

#include <system_error>

#include "platform/registry_names.h"
#include "util/text.h"

namespace qb {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\\') {
      out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(std::move(cur));
  return out;
}

void push_normalised(std::vector<std::string>& names, const std::vector<std::string>& parts) {
  for (const auto& p : parts) {
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(p);
  }
}

}  // namespace

WindowsPathParts parse_windows_path(const std::string& input, const std::string& current_directory) {
  std::string path = input;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) {
    path = path.substr(4);
    if (path.size() >= 4 && iequals_ascii(path.substr(0, 4), "UNC\\")) path = "\\\\" + path.substr(4);
  }
  WindowsPathParts out;
  if (path.rfind("\\\\", 0) == 0) {
    out.root = "unc";
    push_normalised(out.names, split(path.substr(2)));
    return out;
  }
  if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') {
    out.root = ascii_lower(path.substr(0, 1));
    const std::string rest = path.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      // "C:name" is relative to the current folder when that is on C:.
      const WindowsPathParts cwd = parse_windows_path(current_directory, "C:\\");
      if (cwd.root == out.root) out.names = cwd.names;
    }
    push_normalised(out.names, split(rest));
    return out;
  }
  const WindowsPathParts cwd =
      current_directory.empty() ? WindowsPathParts{"c", {}} : parse_windows_path(current_directory, "C:\\");
  out.root = cwd.root.empty() ? "c" : cwd.root;
  if (!path.empty() && path[0] == '\\') {
    push_normalised(out.names, split(path));
  } else {
    out.names = cwd.names;
    push_normalised(out.names, split(path));
  }
  return out;
}

std::filesystem::path SandboxPaths::to_host(const std::string& windows_path) const {
  HostParts parts = to_host_parts(windows_path);
  std::filesystem::path host = std::move(parts.drive);
  for (const auto& name : parts.names) host /= name;
  return host;
}

SandboxPaths::HostParts SandboxPaths::to_host_parts(const std::string& windows_path) const {
  const WindowsPathParts parts = parse_windows_path(windows_path, current_directory_);
  HostParts out{drives_ / parts.root, {}};
  std::filesystem::path host = out.drive;
  bool exists = true;
  for (const auto& name : parts.names) {
    std::string chosen = name;
    if (exists) {
      std::error_code ec;
      if (!std::filesystem::exists(std::filesystem::symlink_status(host / name, ec))) {
        exists = false;
        for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
          const std::string candidate = it->path().filename().string();
          if (registry_names_equal(candidate, name)) {
            chosen = candidate;
            exists = true;
            break;
          }
        }
      }
    }
    host /= chosen;
    out.names.push_back(std::move(chosen));
  }
  return out;
}

}  // namespace qb
