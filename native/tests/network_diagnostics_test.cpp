#include "system/network_diagnostics.h"

#include <gtest/gtest.h>

#include "support/fake_name_resolver.h"
#include "support/platform_fakes.h"

namespace qb {
namespace {

using test::FakeNameResolver;
using test::FakeProcessRunner;

constexpr const char* kReplies =
    "\r\nPinging 192.168.1.1 with 32 bytes of data:\r\nReply from 192.168.1.1: bytes=32 time=1ms TTL=64\r\n";
constexpr const char* kTimedOut = "\r\nPinging 1.1.1.1 with 32 bytes of data:\r\nRequest timed out.\r\n";

using test::printed;

// One diagnostics run against scripted answers.
struct Bench {
  Bench() { names.known["www.cloudflare.com:443"] = {"104.16.124.96:443"}; }
  void adapter(std::string query_output) { runner.answer_next("powershell", printed(std::move(query_output))); }
  void ping(Result<ProcessOutput> answer) {
    if (answer) {
      runner.answer_next("ping", *answer);
    } else {
      runner.fail_next("ping", answer.error());
    }
  }
  Result<json> run() {
    auto report = run_network_diagnostics(runner, names);
    if (!report) return report.error();
    return json(record_json(*report));
  }
  std::vector<std::string> ping_targets() const {
    std::vector<std::string> out;
    for (const auto& r : runner.requests()) {
      if (r.program != "ping") continue;
      EXPECT_EQ(std::vector<std::string>(r.args.begin(), r.args.end() - 1),
                (std::vector<std::string>{"-n", "2", "-w", "1500"}));
      out.push_back(r.args.back());
    }
    return out;
  }
  FakeProcessRunner runner;
  FakeNameResolver names;
};

json check(const char* name, bool passed, const char* details) {
  return json{{"details", details}, {"name", name}, {"passed", passed}};
}

TEST(RunNetworkDiagnostics, AllThreeChecksPass) {
  Bench b;
  b.adapter(R"({"adapter":"Ethernet","gateway":"192.168.1.1"})");
  b.ping(printed(kReplies));
  b.ping(printed("Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n"));
  auto report = b.run();
  ASSERT_TRUE(report.ok()) << report.error_text();
  EXPECT_EQ(report->dump(),
            R"({"checks":[{"details":"www.cloudflare.com resolved","name":"DNS resolution","passed":true},)"
            R"({"details":"Ping 192.168.1.1","name":"Default gateway","passed":true},)"
            R"({"details":"Ping 1.1.1.1","name":"Internet connectivity","passed":true}],"passed":true})");
  EXPECT_EQ(b.names.asked, (std::vector<std::string>{"www.cloudflare.com:443"}));
  EXPECT_EQ(b.ping_targets(), (std::vector<std::string>{"192.168.1.1", "1.1.1.1"}));
}

TEST(RunNetworkDiagnostics, NothingWorksButTheReportStillComes) {
  Bench b;
  b.names.known.clear();
  b.adapter("");  // no adapter up
  b.ping(printed("PING: transmit failed. General failure. \r\n", 1));
  auto report = b.run();
  ASSERT_TRUE(report.ok()) << report.error_text();
  EXPECT_EQ((*report)["checks"], json::array({check("DNS resolution", false, "DNS lookup failed"),
                                              check("Default gateway", false, "No default gateway found"),
                                              check("Internet connectivity", false, "Ping 1.1.1.1")}));
  EXPECT_EQ((*report)["passed"], false);
  EXPECT_EQ(b.ping_targets(), (std::vector<std::string>{"1.1.1.1"}));
}

TEST(RunNetworkDiagnostics, GatewayCheckOutcomes) {
  struct Case {
    const char* label;
    std::optional<std::string> query;  // none: the query cannot run
    std::optional<std::string> gateway_ping;
    json expected;
  };
  const Case cases[] = {
      {"replies", R"({"gateway":"10.0.0.1"})", kReplies, check("Default gateway", true, "Ping 10.0.0.1")},
      {"timed out", R"({"gateway":"10.0.0.1"})", "Request timed out.\r\n",
       check("Default gateway", false, "Ping 10.0.0.1")},
      {"unreachable anywhere", R"({"gateway":"10.0.0.1"})",
       "Reply from 10.0.0.2: Destination host unreachable.\r\n TTL=64", check("Default gateway", false, "Ping 10.0.0.1")},
      {"other text passes", R"({"gateway":"10.0.0.1"})", "General failure.\r\n",
       check("Default gateway", true, "Ping 10.0.0.1")},
      {"query fails", std::nullopt, std::nullopt, check("Default gateway", false, "No default gateway found")},
      {"query not JSON", "oops", std::nullopt, check("Default gateway", false, "No default gateway found")},
      {"no gateway key", R"({"adapter":"Ethernet"})", std::nullopt,
       check("Default gateway", false, "No default gateway found")},
      {"gateway null", R"({"gateway":null})", std::nullopt, check("Default gateway", false, "No default gateway found")},
      {"gateway empty", R"({"gateway":""})", std::nullopt, check("Default gateway", false, "No default gateway found")},
      {"gateway list", R"({"gateway":["10.0.0.1"]})", std::nullopt,
       check("Default gateway", false, "No default gateway found")},
      {"gateway number", R"({"gateway":10})", std::nullopt, check("Default gateway", false, "No default gateway found")},
      {"gateway reads as a switch", R"({"gateway":"-t"})", std::nullopt,
       check("Default gateway", false, "No default gateway found")},
  };
  for (const auto& c : cases) {
    Bench b;
    if (c.query) {
      b.adapter(*c.query);
    } else {
      b.runner.fail_next("powershell", Error("The system cannot find the file specified. (os error 2)"));
    }
    if (c.gateway_ping) b.ping(printed(*c.gateway_ping));
    b.ping(printed("Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n"));
    auto report = b.run();
    ASSERT_TRUE(report.ok()) << c.label << ": " << report.error_text();
    EXPECT_EQ((*report)["checks"][1], c.expected) << c.label;
    EXPECT_EQ((*report)["passed"], c.expected["passed"]) << c.label;
    EXPECT_EQ(b.ping_targets().size(), c.gateway_ping ? 2u : 1u) << c.label;
  }
}

TEST(RunNetworkDiagnostics, AGatewayPingThatCannotRunEndsTheRun) {
  const Result<ProcessOutput> failures[] = {
      Error("The system cannot find the file specified. (os error 2)"),
      printed("\r\n", 1),  // exits non-zero with blank output: the empty standard error
  };
  const char* texts[] = {"The system cannot find the file specified. (os error 2)", ""};
  for (size_t i = 0; i < std::size(failures); ++i) {
    Bench b;
    b.adapter(R"({"gateway":"192.168.1.1"})");
    b.ping(failures[i]);
    auto report = b.run();
    ASSERT_FALSE(report.ok()) << i;
    EXPECT_EQ(report.error_text(), texts[i]);
    EXPECT_EQ(b.ping_targets().size(), 1u) << "the internet check does not run";
  }
}

TEST(RunNetworkDiagnostics, InternetCheckNeedsATtlInTheOutput) {
  struct Case {
    const char* label;
    Result<ProcessOutput> answer;
    bool passed;
  };
  const Case cases[] = {
      {"reply", printed("Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n"), true},
      {"reply with failing exit code", printed("Reply from 1.1.1.1: bytes=32 time=14ms TTL=57\r\n", 1), true},
      {"timed out", printed(kTimedOut, 1), false},
      {"success without TTL", printed("Reply from 192.168.1.42: Destination host unreachable.\r\n"), false},
      {"lower-case ttl", printed("ttl=57\r\n"), false},
      {"run fails", Error("The system cannot find the file specified. (os error 2)"), false},
  };
  for (const auto& c : cases) {
    Bench b;
    b.adapter(R"({"gateway":"192.168.1.1"})");
    b.ping(printed(kReplies));
    b.ping(c.answer);
    auto report = b.run();
    ASSERT_TRUE(report.ok()) << c.label << ": " << report.error_text();
    EXPECT_EQ((*report)["checks"][2], check("Internet connectivity", c.passed, "Ping 1.1.1.1")) << c.label;
    EXPECT_EQ((*report)["passed"], c.passed) << c.label;
  }
}

}  // namespace
}  // namespace qb
