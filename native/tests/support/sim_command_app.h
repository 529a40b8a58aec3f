#pragma once
// The started application on a small simulated machine, with helpers that
// turn command answers into test results.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/sim_test_machine.h"
#include "support/test_app.h"

namespace qb::test {

class SimCommandApp {
 public:
  explicit SimCommandApp(const SimTestMachineOptions& options = {}) : sim_(options), app_(sim_.shared()) {}

  json ok(const std::string& command, json payload = json::object()) {
    const InvokeOutcome outcome = app_.invoke(command, std::move(payload));
    EXPECT_TRUE(outcome.ok) << command << ": " << outcome.text;
    return outcome.ok ? json::parse(outcome.text) : json();
  }
  std::string error(const std::string& command, json payload = json::object()) {
    const InvokeOutcome outcome = app_.invoke(command, std::move(payload));
    EXPECT_FALSE(outcome.ok) << command << " answered " << outcome.text;
    return outcome.ok ? std::string() : outcome.text;
  }
  bool succeeds(const std::string& command, json payload) { return app_.invoke(command, std::move(payload)).ok; }
  void dispatch(const std::string& command, json payload, std::function<void(const InvokeOutcome&)> respond) {
    app_.dispatch(command, std::move(payload), std::move(respond));
  }
  json rows(const std::string& sql) {
    auto db = app_.state().db->lock();
    auto rows = (*db)->query_rows(sql, {});
    EXPECT_TRUE(rows.ok()) << rows.error_text();
    return rows ? json(*rows) : json::array();
  }
  SimTestMachine& sim() { return sim_; }
  PoisonMutex<Database>& db() { return *app_.state().db; }
  ChangeLock& changes() { return *app_.state().changes; }
  // The folder holding the program's database file.
  const std::filesystem::path& data_dir() const { return app_.data_dir(); }

 private:
  SimTestMachine sim_;
  TestApp app_;
};

}  // namespace qb::test
