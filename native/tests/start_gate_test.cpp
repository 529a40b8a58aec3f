#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/start_gate.h"

namespace {

TEST(StartGate, HoldsCallsUntilOpenThenLetsThemThroughInOrder) {
  qb::StartGate gate(8);
  std::vector<std::string> ran;
  for (const char* name : {"is_admin", "get_system_info", "finish_splash"}) {
    gate.pass([&ran, name] { ran.push_back(name); }, [&ran] { ran.push_back("refused"); });
  }
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(gate.waiting(), 3u);

  gate.open();
  EXPECT_EQ(ran, (std::vector<std::string>{"is_admin", "get_system_info", "finish_splash"}));
  EXPECT_EQ(gate.waiting(), 0u);

  gate.pass([&ran] { ran.push_back("later"); }, [&ran] { ran.push_back("refused"); });
  gate.open();  // again: nothing runs twice
  EXPECT_EQ(ran.back(), "later");
  EXPECT_EQ(ran.size(), 4u);
}

TEST(StartGate, RefusesBeyondItsLimitAndKeepsTheFirstOnes) {
  qb::StartGate gate(2);
  int ran = 0;
  int refused = 0;
  for (int i = 0; i < 5; ++i) gate.pass([&ran] { ++ran; }, [&refused] { ++refused; });
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(ran, 0);
  gate.open();
  EXPECT_EQ(ran, 2);
}

TEST(StartGate, ACallReachingTheGateWhileItOpensRunsOnce) {
  qb::StartGate gate(4);
  std::vector<int> ran;
  gate.pass(
      [&] {
        ran.push_back(1);
        gate.pass([&ran] { ran.push_back(3); }, nullptr);
      },
      nullptr);
  gate.pass([&ran] { ran.push_back(2); }, nullptr);
  gate.open();
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

}  // namespace
