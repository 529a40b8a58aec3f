#include "platform/sim/sim_machine.h"

#include "platform/default_machine.h"
#include "platform/posix/linux_system_info_reader.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_uuid.h"
#include "platform/sim/sandbox_paths.h"
#include "platform/sim/sim_basics.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_powershell.h"
#include "platform/sim/sim_process_runner.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_system_info_reader.h"

namespace qb {
namespace {

// The folders every Windows installation has, so that paths the program
// expects exist on a fresh machine. Tool areas fill them with content.
constexpr const char* kSkeletonFolders[] = {
    "Windows\\System32",
    "Windows\\Temp",
    "Program Files",
    "Program Files (x86)",
    "ProgramData",
};

std::string machine_text(SimState& state, const char* member, const std::string& fallback) {
  std::string out = fallback;
  state.view(kSimMachineArea, [&](const json& doc) {
    auto it = doc.find(member);
    if (it != doc.end() && it->is_string() && !it->get<std::string>().empty()) out = it->get<std::string>();
  });
  return out;
}

Result<void> make_skeleton(SandboxPaths& paths, const std::string& user) {
  std::vector<std::string> folders(std::begin(kSkeletonFolders), std::end(kSkeletonFolders));
  const std::string profile = "Users\\" + user;
  for (const char* sub : {"\\AppData\\Local\\Temp", "\\AppData\\Roaming", "\\Documents", "\\Desktop"}) {
    folders.push_back(profile + sub);
  }
  for (const auto& f : folders) {
    std::error_code ec;
    std::filesystem::create_directories(paths.to_host("C:\\" + f), ec);
    if (ec) return Error("cannot create the simulated folder C:\\" + f + ": " + ec.message());
  }
  return {};
}

}  // namespace

SimContext SimMachine::context() const {
  return SimContext{state, registry, environment, elevation, files, clock, names, sysinfo, uuids};
}

Result<std::shared_ptr<SimMachine>> open_sim_machine(const std::filesystem::path& data_dir,
                                                     const SimOptions& options) {
  auto state = options.state_in_memory
                   ? Result<std::shared_ptr<SimState>>(
                         SimState::in_memory(data_dir / "simulated-windows", options.seed, *options.state_in_memory))
                   : SimState::open(data_dir / "simulated-windows", options.seed, options.sync_writes);
  if (!state) return state.error();
  auto m = std::make_shared<SimMachine>();
  m->state = *state;
  if (auto r = m->state->define_area(kSimMachineArea, seed_sim_machine, sim_machine_shape()); !r) return r.error();
  if (auto r = m->state->define_area(kSimRegistryArea, seed_sim_registry, sim_registry_shape()); !r) {
    return r.error();
  }

  m->elevation = std::make_shared<SimElevation>(m->state);
  m->environment = std::make_shared<SimEnvironment>(m->state);
  m->registry = std::make_shared<SimRegistry>(m->state, m->elevation);
  m->names = std::make_shared<SimNameResolver>(m->state);
  m->clock = options.clock ? options.clock : std::make_shared<SystemClock>();

  const auto drives = m->state->folder() / "drives";
  const bool first_start = !std::filesystem::exists(drives);
  m->paths = std::make_shared<SandboxPaths>(drives, machine_text(*m->state, "current_directory", "C:\\Windows\\System32"));
  std::error_code ec;
  std::filesystem::create_directories(drives / "c", ec);
  if (ec) return Error("cannot create the simulated drive " + (drives / "c").string() + ": " + ec.message());
  if (first_start && options.seed == SimSeed::Defaults) {
    if (auto r = make_skeleton(*m->paths, machine_text(*m->state, "user", "User")); !r) return r.error();
  }
  m->files = std::make_shared<SimFileSystem>(m->paths, m->state);
  m->sysinfo = std::make_shared<SimSystemInfoReader>(std::make_shared<LinuxSystemInfoReader>(), m->registry,
                                                     m->state, drives / "c");
  m->uuids = options.uuids ? options.uuids : std::make_shared<UrandomUuidGenerator>();

  m->tools = std::make_shared<SimToolTable>();
  m->tools->add_tool("powershell", make_sim_powershell(m->tools));
  if (options.install_areas) {
    SimSetup setup{m->state, m->tools, options.seed, m->context(), first_start};
    if (auto r = install_sim_areas(setup); !r) return r.error();
  }
  m->processes = std::make_shared<SimProcessRunner>(m->tools, m->context());
  return m;
}

Result<std::shared_ptr<Machine>> open_simulated_machine(const std::filesystem::path& data_dir) {
  auto m = open_sim_machine(data_dir, SimOptions{});
  if (!m) return m.error();
  return std::shared_ptr<Machine>(*m);
}

Result<std::shared_ptr<Machine>> open_default_machine(const std::filesystem::path& data_dir) {
  return open_simulated_machine(data_dir);
}

}  // namespace qb
