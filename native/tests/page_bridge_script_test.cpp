#include <gtest/gtest.h>

#include "shell/page_bridge_script.h"

namespace qb {
namespace {

// The JSON the script was filled with, read back out of the script text.
json filled_values(const std::string& script) {
  const std::string start = "var values = ";
  const size_t from = script.find(start);
  EXPECT_NE(from, std::string::npos);
  const size_t to = script.find(";\n", from);
  return json::parse(script.substr(from + start.size(), to - from - start.size()));
}

TEST(PageBridgeScript, FillsWindowAndOperatingSystemValues) {
  PageBridgeValues v;
  v.window_label = "splash";
  v.transport = BridgeTransport::http_fetch;
  const std::string script = page_bridge_script(v);
  EXPECT_EQ(script.find("/*QB_VALUES*/"), std::string::npos);
  const json values = filled_values(script);
  EXPECT_EQ(values["windowLabel"], "splash");
  EXPECT_EQ(values["transport"], "http");
  EXPECT_EQ(values["invokePath"], "/invoke");
  EXPECT_EQ(values["tokenHeader"], "X-Quillbright-Token");
  EXPECT_EQ(values["os"], (json{{"eol", "\r\n"},
                                {"type", "windows"},
                                {"platform", "windows"},
                                {"family", "windows"},
                                {"version", "10.0.22631"},
                                {"arch", "x86_64"},
                                {"exeExtension", "exe"}}));

  v.transport = BridgeTransport::webkit_message_handler;
  const json webkit = filled_values(page_bridge_script(v));
  EXPECT_EQ(webkit["transport"], "webkit");
  EXPECT_EQ(webkit["messageHandler"], "quillbright");
}

TEST(PageBridgeScript, ValuesStayDataWhateverTheyContain) {
  PageBridgeValues v;
  v.window_label = "</script><script>alert(1)</script>\"'\\\xe2\x80\xa8\n";
  v.os.version = "10.0</SCRIPT>";
  const std::string script = page_bridge_script(v);
  EXPECT_EQ(script.find("</script"), std::string::npos);
  EXPECT_EQ(script.find("</SCRIPT"), std::string::npos);
  EXPECT_EQ(script.find("\xe2\x80\xa8"), std::string::npos) << "line separators stay escaped";
  const json values = filled_values(script);
  EXPECT_EQ(values["windowLabel"], v.window_label);
  EXPECT_EQ(values["os"]["version"], v.os.version);
}

TEST(PageMessage, ParsesWellFormedMessages) {
  auto m = parse_page_message(R"({"id":7,"cmd":"apply_tweak","args":{"tweakId":"game-mode"}})");
  ASSERT_TRUE(m.ok()) << m.error_text();
  EXPECT_EQ(m->id, 7u);
  EXPECT_EQ(m->command, "apply_tweak");
  EXPECT_EQ(m->args, (json{{"tweakId", "game-mode"}}));

  for (const char* text : {R"({"id":1,"cmd":"x"})", R"({"id":1,"cmd":"x","args":null})"}) {
    auto bare = parse_page_message(text);
    ASSERT_TRUE(bare.ok()) << text;
    EXPECT_EQ(bare->args, json::object()) << text;
  }

  // The loopback transport sends no id; one that is there is not read.
  for (const char* text : {R"({"cmd":"x","args":{"a":1}})", R"({"id":"any","cmd":"x","args":{"a":1}})"}) {
    auto loopback = parse_page_message(text, PageMessageId::absent);
    ASSERT_TRUE(loopback.ok()) << text;
    EXPECT_EQ(loopback->command, "x");
    EXPECT_EQ(loopback->args, (json{{"a", 1}})) << text;
  }
  EXPECT_FALSE(parse_page_message(R"({"args":{}})", PageMessageId::absent).ok());
}

TEST(PageMessage, RefusesMalformedMessages) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"not json", "invoke message is not a JSON object"},
      {"[1,2]", "invoke message is not a JSON object"},
      {R"({"cmd":"x"})", "invoke message has no valid id"},
      {R"({"id":-1,"cmd":"x"})", "invoke message has no valid id"},
      {R"({"id":"1","cmd":"x"})", "invoke message has no valid id"},
      {R"({"id":1.5,"cmd":"x"})", "invoke message has no valid id"},
      {R"({"id":1})", "invoke message has no command name"},
      {R"({"id":1,"cmd":5})", "invoke message has no command name"},
  };
  for (const auto& c : cases) {
    auto m = parse_page_message(c.text);
    ASSERT_FALSE(m.ok()) << c.text;
    EXPECT_EQ(m.error_text(), c.error) << c.text;
  }
}

TEST(PageReplyScript, CarriesTheReplyAsOneStringLiteral) {
  const std::string prefix_ok = "window.__QUILLBRIGHT__.reply(7, true, ";
  const std::string prefix_err = "window.__QUILLBRIGHT__.reply(9, false, ";
  const std::string texts[] = {
      R"({"a":[1,2],"b":"x"})",
      "\"); alert(1); (\"",
      "</script>\n\xe2\x80\xa8 line",
      "Command plugin:dialog|message not allowed by ACL",
  };
  for (const auto& text : texts) {
    for (bool ok : {true, false}) {
      const std::string script = page_reply_script(ok ? 7 : 9, InvokeOutcome{ok, text});
      const std::string& prefix = ok ? prefix_ok : prefix_err;
      ASSERT_EQ(script.substr(0, prefix.size()), prefix) << script;
      ASSERT_EQ(script.substr(script.size() - 2), ");");
      const std::string literal = script.substr(prefix.size(), script.size() - prefix.size() - 2);
      EXPECT_EQ(json::parse(literal), json(text)) << script;
      EXPECT_EQ(literal.find('\n'), std::string::npos);
      EXPECT_EQ(literal.find("</script"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qb
