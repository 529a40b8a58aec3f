#include "platform/win32/win32_registry.h"

#include <algorithm>
#include <vector>

#include "platform/win32/win32_util.h"

namespace qb {
namespace {

HKEY root_of(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

REGSAM sam_of(RegistryAccess access) {
  switch (access) {
    case RegistryAccess::Read: return KEY_READ;
    case RegistryAccess::SetValue: return KEY_SET_VALUE;
    case RegistryAccess::AllAccess: return KEY_ALL_ACCESS;
  }
  return KEY_READ;
}

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { ::RegCloseKey(key_); }

  Result<RegistryValue> query_value(const std::string& name) override {
    if (!registry_value_name_fits(name)) return win32::error(ERROR_INVALID_PARAMETER);
    const std::wstring wname = win32::to_wide(name);
    // The value may grow between the size query and the read: retry on
    // ERROR_MORE_DATA with the size Windows reports.
    std::vector<uint8_t> data(256);
    for (;;) {
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(data.size());
      const LSTATUS rc = ::RegQueryValueExW(key_, wname.c_str(), nullptr, &type, data.data(), &size);
      if (rc == ERROR_MORE_DATA) {
        data.resize(std::max<size_t>(size, data.size() * 2));
        continue;
      }
      if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
      data.resize(size);
      return RegistryValue{type, std::move(data)};
    }
  }

  Result<void> set_value(const std::string& name, const RegistryValue& value) override {
    if (!registry_value_name_fits(name)) return win32::error(ERROR_INVALID_PARAMETER);
    const std::wstring wname = win32::to_wide(name);
    const LSTATUS rc = ::RegSetValueExW(key_, wname.c_str(), 0, value.type, value.data.data(),
                                        static_cast<DWORD>(value.data.size()));
    if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
    return {};
  }

  Result<void> delete_value(const std::string& name) override {
    if (!registry_value_name_fits(name)) return win32::error(ERROR_INVALID_PARAMETER);
    const std::wstring wname = win32::to_wide(name);
    const LSTATUS rc = ::RegDeleteValueW(key_, wname.c_str());
    if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
    return {};
  }

  Result<std::vector<std::string>> sub_key_names() override {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
      wchar_t buf[256];  // key names are at most 255 characters
      DWORD len = 256;
      const LSTATUS rc = ::RegEnumKeyExW(key_, index, buf, &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
      names.push_back(win32::from_wide(std::wstring_view(buf, len)));
    }
    return names;
  }

  Result<std::vector<NamedRegistryValue>> values() override {
    std::vector<NamedRegistryValue> out;
    DWORD max_name = 0, max_data = 0;
    LSTATUS rc = ::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name,
                                    &max_data, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
    std::vector<wchar_t> name(max_name + 1);
    std::vector<uint8_t> data(max_data);
    for (DWORD index = 0;; ++index) {
      DWORD name_len = static_cast<DWORD>(name.size());
      DWORD data_len = static_cast<DWORD>(data.size());
      DWORD type = 0;
      rc = ::RegEnumValueW(key_, index, name.data(), &name_len, nullptr, &type, data.data(), &data_len);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_MORE_DATA) {
        // A value grew meanwhile: enlarge and read the same index again.
        name.resize(name.size() * 2 + 256);
        data.resize(std::max<size_t>(data_len, data.size() * 2));
        --index;
        continue;
      }
      if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
      out.push_back({win32::from_wide(std::wstring_view(name.data(), name_len)),
                     RegistryValue{type, std::vector<uint8_t>(data.begin(), data.begin() + data_len)}});
    }
    return out;
  }

 private:
  HKEY key_;
};

}  // namespace

Result<std::unique_ptr<RegistryKey>> Win32Registry::open_key(RegistryHive hive, const std::string& path,
                                                             RegistryAccess access) {
  HKEY key = nullptr;
  const std::wstring wpath = win32::to_wide(path);
  const LSTATUS rc = ::RegOpenKeyExW(root_of(hive), wpath.c_str(), 0, sam_of(access), &key);
  if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
  return std::unique_ptr<RegistryKey>(new Win32Key(key));
}

Result<std::unique_ptr<RegistryKey>> Win32Registry::create_key(RegistryHive hive, const std::string& path,
                                                               RegistryAccess access) {
  HKEY key = nullptr;
  const std::wstring wpath = win32::to_wide(path);
  const LSTATUS rc = ::RegCreateKeyExW(root_of(hive), wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       sam_of(access), nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return win32::error(static_cast<DWORD>(rc));
  return std::unique_ptr<RegistryKey>(new Win32Key(key));
}

}  // namespace qb
