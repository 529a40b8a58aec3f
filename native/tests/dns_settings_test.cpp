#include "system/dns_settings.h"

#include <gtest/gtest.h>

#include "support/platform_fakes.h"

namespace qb {
namespace {

using Args = std::vector<std::string>;
using test::FakeProcessRunner;

using test::printed;

// A runner whose adapter query prints `query_output` and whose netsh runs
// succeed silently unless told otherwise.
struct Scripted {
  explicit Scripted(std::string query_output = R"({"adapter":"Ethernet","dns":["192.168.1.1"]})") {
    runner.on("powershell", [query_output](const ProcessRequest&) -> Result<ProcessOutput> {
      return printed(query_output);
    });
    runner.on("netsh", [](const ProcessRequest&) -> Result<ProcessOutput> { return printed("\r\n"); });
  }
  std::vector<Args> netsh_runs() const {
    std::vector<Args> out;
    for (const auto& r : runner.requests()) {
      if (r.program == "netsh") out.push_back(r.args);
    }
    return out;
  }
  FakeProcessRunner runner;
};

TEST(ChangeDns, SetsThePrimaryAlone) {
  Scripted m;
  ASSERT_TRUE(change_dns(m.runner, "1.1.1.1", std::nullopt).ok());
  EXPECT_EQ(m.netsh_runs(), (std::vector<Args>{{"interface", "ip", "set", "dns", "name=\"Ethernet\"", "source=static",
                                                "addr=1.1.1.1", "register=primary"}}));
}

TEST(ChangeDns, AddsTheSecondarySecond) {
  Scripted m(R"({"adapter":"Wi-Fi"})");
  ASSERT_TRUE(change_dns(m.runner, "1.1.1.1", std::string("1.0.0.1")).ok());
  EXPECT_EQ(m.netsh_runs(),
            (std::vector<Args>{
                {"interface", "ip", "set", "dns", "name=\"Wi-Fi\"", "source=static", "addr=1.1.1.1", "register=primary"},
                {"interface", "ip", "add", "dns", "name=\"Wi-Fi\"", "addr=1.0.0.1", "index=2"}}));
}

TEST(ChangeDns, NamesTheInterfaceFromTheQuery) {
  const struct {
    const char* query;
    const char* argument;
  } cases[] = {
      {"", "name=\"None\""},  // no adapter up
      {R"({"adapter":null})", "name=\"Ethernet\""},
      {"null", "name=\"Ethernet\""},
      {R"({"adapter":"Ethernet 2"})", "name=\"Ethernet 2\""},
  };
  for (const auto& c : cases) {
    Scripted m(c.query);
    ASSERT_TRUE(change_dns(m.runner, "8.8.8.8", std::nullopt).ok()) << c.query;
    ASSERT_EQ(m.netsh_runs().size(), 1u);
    EXPECT_EQ(m.netsh_runs()[0][4], c.argument) << c.query;
  }
}

// The page sends the secondary field as it stands; left empty, it means
// no secondary server and must not refuse the primary.
TEST(ChangeDns, AnEmptyOrBlankSecondaryIsNone) {
  for (const char* secondary : {"", " ", "\t \r\n"}) {
    Scripted m;
    auto done = change_dns(m.runner, "1.1.1.1", std::string(secondary));
    ASSERT_TRUE(done.ok()) << done.error_text();
    EXPECT_EQ(m.netsh_runs(), (std::vector<Args>{{"interface", "ip", "set", "dns", "name=\"Ethernet\"",
                                                  "source=static", "addr=1.1.1.1", "register=primary"}}));
  }
}

TEST(ChangeDns, RefusesAddressesThatAreNotIpv4BeforeRunningAnything) {
  const struct {
    const char* primary;
    std::optional<std::string> secondary;
    const char* error;
  } cases[] = {
      {"1.1.1.1 register=none", std::nullopt, "Invalid DNS server address: \"1.1.1.1 register=none\""},
      {"", std::nullopt, "Invalid DNS server address: \"\""},
      {"1.1.1.1", std::string("dns.google"), "Invalid DNS server address: \"dns.google\""},
  };
  for (const auto& c : cases) {
    Scripted m;
    auto done = change_dns(m.runner, c.primary, c.secondary);
    ASSERT_FALSE(done.ok()) << c.primary;
    EXPECT_EQ(done.error_text(), c.error);
    EXPECT_TRUE(m.runner.requests().empty());
  }
}

// The page's text comes back in the error, cut like every other text it
// sends: a megabyte of it must not come back whole.
TEST(ChangeDns, ALongBadAddressIsShownCut) {
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\xc3\xa9";
  const struct {
    std::string address;
    std::string shown;
  } cases[] = {
      {std::string(1 << 20, '1'), "\"" + std::string(256, '1') + "\"..."},
      {std::string(256, '1'), "\"" + std::string(256, '1') + "\""},
      {accents, "\"" + accents.substr(0, 512) + "\"..."},
      {std::string(255, 'x') + "\"\"", "\"" + std::string(255, 'x') + "\\\"\"..."},
  };
  for (const auto& c : cases) {
    Scripted m;
    for (const bool as_secondary : {false, true}) {
      auto done = as_secondary ? change_dns(m.runner, "1.1.1.1", c.address) : change_dns(m.runner, c.address, std::nullopt);
      ASSERT_FALSE(done.ok());
      EXPECT_EQ(done.error_text(), "Invalid DNS server address: " + c.shown) << c.address.size();
    }
    EXPECT_TRUE(m.runner.requests().empty());
  }
}

TEST(ChangeDns, AFailedPrimaryStepStopsWithNetshsOwnMessage) {
  Scripted m;
  // netsh reports failures on standard output with a non-zero exit code.
  m.runner.answer_next("netsh", printed("The filename, directory name, or volume label syntax is incorrect.\r\n\r\n", 1));
  auto done = change_dns(m.runner, "1.1.1.1", std::string("1.0.0.1"));
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error_text(), "The filename, directory name, or volume label syntax is incorrect.");
  EXPECT_EQ(m.netsh_runs().size(), 1u);
}

TEST(ChangeDns, AFailedSecondaryStepIsReported) {
  Scripted m;
  m.runner.answer_next("netsh", printed(""));
  m.runner.answer_next("netsh", printed("The object already exists.\r\n\r\n", 1));
  auto done = change_dns(m.runner, "1.1.1.1", std::string("1.0.0.1"));
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error_text(), "The object already exists.");
  EXPECT_EQ(m.netsh_runs().size(), 2u);
}

TEST(DnsCommands, StopBeforeNetshWhenTheQueryFails) {
  const struct {
    const char* label;
    std::function<Result<void>(ProcessRunner&)> run;
  } commands[] = {
      {"change", [](ProcessRunner& r) { return change_dns(r, "1.1.1.1", std::nullopt); }},
      {"restore", [](ProcessRunner& r) { return restore_dns(r); }},
  };
  for (const auto& c : commands) {
    Scripted not_json("WARNING: adapter query");
    auto done = c.run(not_json.runner);
    ASSERT_FALSE(done.ok()) << c.label;
    EXPECT_NE(done.error_text().find("parse error"), std::string::npos) << done.error_text();
    EXPECT_TRUE(not_json.netsh_runs().empty()) << c.label;

    Scripted not_object("[]");
    EXPECT_EQ(c.run(not_object.runner).error_text(), "network adapter query printed JSON that is not an object");
    EXPECT_TRUE(not_object.netsh_runs().empty()) << c.label;

    // A quotation mark would end netsh's quoted name early.
    Scripted quoted(R"({"adapter":"Eth\" addr=6.6.6.6"})");
    EXPECT_EQ(c.run(quoted.runner).error_text(),
              "Network adapter name cannot be passed to netsh: \"Eth\\\" addr=6.6.6.6\"");
    EXPECT_TRUE(quoted.netsh_runs().empty()) << c.label;
  }
}

TEST(RestoreDns, HandsTheInterfaceBackToDhcp) {
  Scripted m(R"({"adapter":"Wi-Fi"})");
  ASSERT_TRUE(restore_dns(m.runner).ok());
  EXPECT_EQ(m.netsh_runs(),
            (std::vector<Args>{{"interface", "ip", "set", "dns", "name=\"Wi-Fi\"", "source=dhcp"}}));

  Scripted failing;
  failing.runner.answer_next("netsh", printed("The requested operation requires elevation (Run as administrator).\r\n", 1));
  EXPECT_EQ(restore_dns(failing.runner).error_text(),
            "The requested operation requires elevation (Run as administrator).");
}

}  // namespace
}  // namespace qb
