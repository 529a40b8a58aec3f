#include "support/sim_test_machine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sim/sim_basics.h"

namespace qb::test {
namespace {

std::shared_ptr<SimMachine> open_or_throw(const std::filesystem::path& dir, const SimTestMachineOptions& o) {
  SimOptions options;
  options.seed = o.seed;
  options.install_areas = o.install_areas;
  options.clock = o.clock;
  options.uuids = o.uuids;
  options.sync_writes = false;  // a test's folder need not survive a power cut
  auto m = open_sim_machine(dir, options);
  if (!m) throw std::runtime_error("cannot open simulated machine: " + m.error_text());
  return *m;
}

}  // namespace

SimTestMachine::SimTestMachine(const SimTestMachineOptions& options) : options_(options) {
  machine_ = open_or_throw(dir_.path(), options_);
  if (!options.elevated) set_elevated(false);
}

std::shared_ptr<SimMachine> SimTestMachine::reopen() const { return open_or_throw(dir_.path(), options_); }

void SimTestMachine::set_value(RegistryHive hive, const std::string& path, const std::string& name,
                               const RegistryValue& value) {
  // Written with the state directly so a non-elevated machine can still be
  // given HKLM contents.
  auto elevation = std::static_pointer_cast<SimElevation>(machine_->elevation);
  const bool was = elevation->is_elevated();
  if (!was) {
    ASSERT_TRUE(elevation->set_elevated(true).ok());
  }
  auto key = machine_->registry->create_key(hive, path, RegistryAccess::AllAccess);
  ASSERT_TRUE(key.ok()) << key.error_text();
  auto r = (*key)->set_value(name, value);
  ASSERT_TRUE(r.ok()) << r.error_text();
  if (!was) {
    ASSERT_TRUE(elevation->set_elevated(false).ok());
  }
}

void SimTestMachine::set_elevated(bool elevated) {
  auto r = std::static_pointer_cast<SimElevation>(machine_->elevation)->set_elevated(elevated);
  ASSERT_TRUE(r.ok()) << r.error_text();
}

void SimTestMachine::set_variable(const std::string& name, const std::string& value) {
  auto r = std::static_pointer_cast<SimEnvironment>(machine_->environment)->set_variable(name, value);
  ASSERT_TRUE(r.ok()) << r.error_text();
}

void SimTestMachine::add_tool(const std::string& program, SimFunctionTool::Fn fn) {
  machine_->tools->add_tool(program, std::move(fn));
}

ProcessOutput run_tool(Machine& m, const std::string& program, std::vector<std::string> args) {
  auto ran = m.processes->run(ProcessRequest{program, std::move(args)});
  EXPECT_TRUE(ran.ok()) << ran.error_text();
  return ran.ok() ? *ran : ProcessOutput{};
}

}  // namespace qb::test
