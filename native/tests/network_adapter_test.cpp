#include "windows_tools/network_adapter.h"

#include <gtest/gtest.h>

#include "support/platform_fakes.h"
#include "windows_tools/network_adapter_script.h"

namespace qb {
namespace {

using test::FakeProcessRunner;

TEST(ReadNetworkAdapterOutput, ShapesTheQueryAnswer) {
  struct Case {
    const char* label;
    const char* output;
    const char* expected;  // the answer as JSON text
  };
  const Case cases[] = {
      {"nothing printed", "", R"({"adapter":"None","dns":[],"gateway":"","ip":"","status":"Disconnected"})"},
      {"line breaks only", "\r\n \r\n", R"({"adapter":"None","dns":[],"gateway":"","ip":"","status":"Disconnected"})"},
      {"null", "null\r\n", R"({"status":"Connected"})"},
      {"usual answer", R"({"gateway":"192.168.1.1","ip":"192.168.1.42","dns":["192.168.1.1"],"adapter":"Ethernet"})",
       R"({"adapter":"Ethernet","dns":["192.168.1.1"],"gateway":"192.168.1.1","ip":"192.168.1.42","status":"Connected"})"},
      {"status replaced", R"({"status":"Down","adapter":7})", R"({"adapter":7,"status":"Connected"})"},
      {"values kept whatever their type", R"({"ip":["10.0.0.2","10.0.0.3"],"gateway":null,"dns":"8.8.8.8"})",
       R"({"dns":"8.8.8.8","gateway":null,"ip":["10.0.0.2","10.0.0.3"],"status":"Connected"})"},
  };
  for (const auto& c : cases) {
    auto info = read_network_adapter_output(c.output);
    ASSERT_TRUE(info.ok()) << c.label << ": " << info.error_text();
    EXPECT_EQ(info->dump(), c.expected) << c.label;
  }
}

TEST(ReadNetworkAdapterOutput, RefusesOutputThatIsNotAnObject) {
  for (const char* output : {"[1,2]", "[]", "42", "\"Ethernet\"", "true"}) {
    auto info = read_network_adapter_output(output);
    ASSERT_FALSE(info.ok()) << output;
    EXPECT_EQ(info.error_text(), "network adapter query printed JSON that is not an object") << output;
  }
  for (const char* output : {"WARNING: something", "{\"adapter\":", "{} {}"}) {
    auto info = read_network_adapter_output(output);
    ASSERT_FALSE(info.ok()) << output;
    EXPECT_NE(info.error_text().find("parse error"), std::string::npos) << info.error_text();
  }
}

TEST(GetNetworkAdapterInfo, RunsTheQueryScriptHidden) {
  FakeProcessRunner runner;
  ProcessOutput out;
  out.stdout_bytes = "{\"adapter\":\"Wi-Fi\"}\r\n";
  runner.answer_next("powershell", out);
  auto info = get_network_adapter_info(runner);
  ASSERT_TRUE(info.ok()) << info.error_text();
  EXPECT_EQ((*info)["adapter"], "Wi-Fi");
  ASSERT_EQ(runner.requests().size(), 1u);
  EXPECT_EQ(runner.requests()[0].args, (std::vector<std::string>{"-NoProfile", "-Command", kNetworkAdapterScript}));
}

TEST(GetNetworkAdapterInfo, PassesOnTheRunnersFailure) {
  FakeProcessRunner runner;
  ProcessOutput out;
  out.exit_code = 1;
  out.stderr_bytes = "Get-NetIPConfiguration : Access denied\r\n";
  runner.answer_next("powershell", out);
  auto info = get_network_adapter_info(runner);
  ASSERT_FALSE(info.ok());
  EXPECT_EQ(info.error_text(), "Get-NetIPConfiguration : Access denied");
}

TEST(DnsInterfaceName, UsesTheAdapterTextOrEthernet) {
  const struct {
    const char* info;
    const char* name;
  } cases[] = {
      {R"({"adapter":"Wi-Fi"})", "Wi-Fi"},
      {R"({"adapter":"None"})", "None"},
      {R"({"adapter":""})", ""},
      {R"({"adapter":null})", "Ethernet"},
      {R"({"adapter":3})", "Ethernet"},
      {R"({"adapter":["Wi-Fi"]})", "Ethernet"},
      {R"({})", "Ethernet"},
  };
  for (const auto& c : cases) EXPECT_EQ(dns_interface_name(json::parse(c.info)), c.name) << c.info;
}

}  // namespace
}  // namespace qb
