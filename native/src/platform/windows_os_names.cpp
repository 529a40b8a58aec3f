#include "platform/windows_os_names.h"

#include "platform/registry_value_text.h"

namespace qb {
namespace {

std::optional<uint64_t> whole_number(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

WindowsOsNames windows_os_names(const WindowsVersionValues& values) {
  WindowsOsNames out;
  const std::string build = values.current_build_number.value_or("");
  const auto build_number = whole_number(build);
  const bool eleven = build_number && *build_number >= kFirstWindows11Build;
  if (values.product_name) {
    std::string name = *values.product_name;
    if (eleven) replace_all(name, "Windows 10 ", "Windows 11 ");
    out.long_name = name;
  }
  const uint64_t major = eleven ? 11 : values.current_major_version.value_or(0);
  out.version = std::to_string(major) + " (" + build + ")";
  out.kernel = values.current_build_number;
  return out;
}

WindowsVersionValues read_windows_version_values(Registry& registry) {
  WindowsVersionValues out;
  auto key = registry.open_key(RegistryHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                               RegistryAccess::Read);
  if (!key) return out;
  if (auto v = (*key)->query_value("ProductName")) out.product_name = registry_string_text(*v);
  if (auto v = (*key)->query_value("CurrentBuildNumber")) out.current_build_number = registry_string_text(*v);
  if (auto v = (*key)->query_value("CurrentMajorVersionNumber")) {
    if (v->type == reg_type::kDword && v->data.size() == 4) {
      out.current_major_version = static_cast<uint32_t>(v->data[0]) | (static_cast<uint32_t>(v->data[1]) << 8) |
                                  (static_cast<uint32_t>(v->data[2]) << 16) | (static_cast<uint32_t>(v->data[3]) << 24);
    }
  }
  return out;
}

}  // namespace qb
