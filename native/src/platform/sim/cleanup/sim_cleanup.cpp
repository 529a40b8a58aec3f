#include "platform/sim/cleanup/sim_cleanup.h"

#include <fstream>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/sim/cleanup/sim_cleanup_data.h"
#include "util/saturating.h"
#include "util/text.h"

namespace qb {
namespace {

uint64_t bin_total(const json& doc) {
  uint64_t total = 0;
  auto bin = doc.find("recycle_bin");
  if (bin == doc.end() || !bin->is_array()) return 0;
  for (const auto& item : *bin) {
    if (!item.is_object()) continue;
    auto size = item.find("size");
    if (size == item.end()) continue;
    // A hand-edited document may hold any number; only counts add up, and
    // their sum stays at the largest rather than wrap, as the real
    // measurement (a floating-point sum) does.
    if (size->is_number_unsigned()) {
      total = saturating_add(total, size->get<uint64_t>());
    } else if (size->is_number_integer() && size->get<int64_t>() > 0) {
      total = saturating_add(total, static_cast<uint64_t>(size->get<int64_t>()));
    }
  }
  return total;
}

SimShape cleanup_shape() {
  using namespace sim_shape;
  return object({{"recycle_bin", list_of(object({{"name", text()}, {"size", number()}}))}});
}

}  // namespace

void seed_sim_cleanup(json& doc) {
  json bin = json::array();
  for (const auto& item : sim_cleanup_data::kRecycleBin) bin.push_back({{"name", item.name}, {"size", item.size}});
  doc["recycle_bin"] = std::move(bin);
}

Result<void> seed_sim_cleanup_files(FileSystem& files, const std::string& profile) {
  for (const auto& file : sim_cleanup_data::kFiles) {
    std::string path = std::string("C:\\") + file.path;
    if (const size_t at = path.find("{profile}"); at != std::string::npos) path.replace(0, at + 9, profile);
    const auto host = files.host_path(path);
    std::error_code ec;
    std::filesystem::create_directories(host.parent_path(), ec);
    if (ec) return Error("cannot create the simulated folder of " + path + ": " + ec.message());
    std::ofstream(host, std::ios::binary | std::ios::trunc).close();
    // Sparse: the lengths look real while the sandbox stays small on disk.
    std::filesystem::resize_file(host, file.length, ec);
    if (ec) return Error("cannot create the simulated file " + path + ": " + ec.message());
  }
  return {};
}

Result<void> install_sim_cleanup(SimSetup& setup) {
  if (auto r = setup.state->define_area(kSimCleanupArea, seed_sim_cleanup, cleanup_shape()); !r) return r;
  if (setup.first_start && setup.seed == SimSeed::Defaults) {
    auto profile = setup.machine.environment->user_profile();
    if (!profile) return profile.error();
    if (auto r = seed_sim_cleanup_files(*setup.machine.files, *profile); !r) return r;
  }
  setup.tools->add_powershell_handler(PowerShellHandler{
      "recycle bin contents",
      [](const std::string& script) {
        return script.find("Namespace(0xA)") != std::string::npos &&
               script.find("Measure-Object Size -Sum") != std::string::npos;
      },
      [](const SimContext& machine, const std::string&) -> Result<ProcessOutput> {
        return sim_recycle_bin_contents(machine);
      },
  });
  setup.tools->add_powershell_handler(PowerShellHandler{
      "empty recycle bin",
      [](const std::string& script) { return script.find("Clear-RecycleBin") != std::string::npos; },
      [](const SimContext& machine, const std::string&) -> Result<ProcessOutput> {
        return sim_clear_recycle_bin(machine);
      },
  });
  return {};
}

ProcessOutput sim_recycle_bin_contents(const SimContext& machine) {
  size_t count = 0;
  uint64_t total = 0;
  machine.state->view(kSimCleanupArea, [&](const json& doc) {
    auto bin = doc.find("recycle_bin");
    if (bin != doc.end() && bin->is_array()) count = bin->size();
    total = bin_total(doc);
  });
  return sim_stdout(decimal(count) + "\r\n" + decimal(total) + "\r\n");
}

ProcessOutput sim_clear_recycle_bin(const SimContext& machine) {
  auto emptied = machine.state->update(kSimCleanupArea, [](json& doc) { doc["recycle_bin"] = json::array(); });
  if (!emptied) return sim_stderr("Clear-RecycleBin : " + emptied.error_text() + "\r\n", 1);
  return sim_stdout("ok\r\n");
}

}  // namespace qb
