#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "shell/commands_in_flight.h"

namespace {

using namespace std::chrono_literals;

qb::Invocation call(const char* name, int* answers) {
  qb::Invocation invocation;
  invocation.command = name;
  invocation.respond = [answers](const qb::InvokeOutcome&) { ++*answers; };
  return invocation;
}

TEST(CommandsInFlight, CountsEachCommandFromItsStartToItsAnswer) {
  qb::CommandsInFlight in_flight;
  std::vector<qb::Invocation> held;
  // A road that answers unknown names at once and keeps the rest running.
  const qb::CommandRoad road = in_flight.count([&held](qb::Invocation invocation) {
    if (invocation.command == "no_such_command") {
      invocation.respond(qb::InvokeOutcome{false, "Command no_such_command not found"});
      return;
    }
    held.push_back(std::move(invocation));
  });
  int answers = 0;
  road(call("apply_tweak", &answers));
  road(call("scan_system", &answers));
  road(call("no_such_command", &answers));
  EXPECT_EQ(in_flight.running(), 2u);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(in_flight.wait_until_none(20ms));

  held[0].respond(qb::InvokeOutcome{true, "null"});
  EXPECT_EQ(in_flight.running(), 1u);
  held[1].respond(qb::InvokeOutcome{true, "{}"});
  EXPECT_EQ(in_flight.running(), 0u);
  EXPECT_EQ(answers, 3);
  EXPECT_TRUE(in_flight.wait_until_none(0ms));
}

TEST(CommandsInFlight, TheWaitEndsWhenTheLastCommandAnswersOnAnotherThread) {
  qb::CommandsInFlight in_flight;
  std::thread worker;
  const qb::CommandRoad road = in_flight.count([&worker](qb::Invocation invocation) {
    worker = std::thread([invocation = std::move(invocation)] {
      std::this_thread::sleep_for(50ms);
      invocation.respond(qb::InvokeOutcome{true, "null"});
    });
  });
  int answers = 0;
  road(call("apply_tweak", &answers));
  // Far beyond the command's time: the wait must end with the answer, not
  // with its limit.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(in_flight.wait_until_none(60s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  worker.join();
  EXPECT_EQ(answers, 1);
}

}  // namespace
