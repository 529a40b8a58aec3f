#include "platform/win32/win32_machine.h"

#include "platform/default_machine.h"

#include "platform/win32/win32_basics.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process_runner.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_system_info_reader.h"

namespace qb {

Result<std::shared_ptr<Machine>> open_windows_machine() {
  auto m = std::make_shared<Machine>();
  auto registry = std::make_shared<Win32Registry>();
  m->registry = registry;
  m->processes = std::make_shared<Win32ProcessRunner>();
  m->elevation = std::make_shared<Win32Elevation>();
  m->environment = std::make_shared<Win32Environment>();
  m->files = std::make_shared<Win32FileSystem>();
  m->sysinfo = std::make_shared<Win32SystemInfoReader>(registry);
  m->clock = std::make_shared<Win32Clock>();
  m->uuids = std::make_shared<Win32UuidGenerator>();
  m->names = std::make_shared<Win32NameResolver>();
  return m;
}

Result<std::shared_ptr<Machine>> open_default_machine(const std::filesystem::path&) { return open_windows_machine(); }

}  // namespace qb
