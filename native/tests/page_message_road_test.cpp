#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "shell/page_bridge_script.h"
#include "shell/page_message_road.h"

namespace qb {
namespace {

struct Road {
  CommandTable table;
  std::atomic<int> runs{0};
  AppHandle app = std::make_shared<App>();
  AppContext context = generated_context(AssetTable{});
  std::vector<std::string> lines;

  Road() {
    table.add("echo_args", [this](CommandContext& ctx) -> CommandResult {
      ++runs;
      return reply(json{{"got", ctx.optional_json("value").value_or(json())}});
    });
  }

  // The fate, and the answer when one came.
  std::pair<PageMessageFate, std::optional<PageAnswer>> send(const AppOrigin& origin, const std::string& url,
                                                             const std::string& text, uint64_t document = 7) {
    Dispatcher dispatcher(app, table);
    auto promise = std::make_shared<std::promise<PageAnswer>>();
    auto future = promise->get_future();
    const PageMessageFate fate = receive_page_message(
        context, dispatcher.road(), origin, PageMessageSender{"main", url, document}, text,
        [promise](PageAnswer a) { promise->set_value(std::move(a)); },
        [this](const std::string& line) { lines.push_back(line); });
    if (fate != PageMessageFate::dispatched) return {fate, std::nullopt};
    return {fate, future.get()};
  }
};

TEST(PageMessageRoad, AnswersTheDocumentThatAskedWithItsOwnToken) {
  Road road;
  auto [fate, answer] = road.send(kWebView2AppOrigin, "http://quillbright.localhost/splash",
                                  R"({"id":3,"cmd":"echo_args","args":{"value":5},"doc":"a1b2"})", 41);
  ASSERT_EQ(fate, PageMessageFate::dispatched);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->document_number, 41u);
  EXPECT_EQ(answer->document_token, "a1b2");
  EXPECT_EQ(answer->id, 3u);
  EXPECT_TRUE(answer->outcome.ok);
  EXPECT_EQ(answer->outcome.text, R"({"got":5})");
  // What the page reads back: data, with the same token and id.
  const json reply = json::parse(page_reply_message(answer->id, answer->document_token, answer->outcome));
  EXPECT_EQ(reply, (json{{"doc", "a1b2"}, {"id", 3}, {"ok", true}, {"text", R"({"got":5})"}}));
}

TEST(PageMessageRoad, OnlyTheOwnOriginOfEachHostMayInvoke) {
  struct Case {
    const AppOrigin* origin;
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {&kWebView2AppOrigin, "http://quillbright.localhost/", true},
      {&kWebView2AppOrigin, "http://quillbright.localhost/dashboard?x=1", true},
      {&kWebView2AppOrigin, "https://quillbright.localhost/", false},
      {&kWebView2AppOrigin, "http://quillbright.localhost:8080/", false},
      {&kWebView2AppOrigin, "http://quillbright.localhost.example.com/", false},
      {&kWebView2AppOrigin, "http://evil@quillbright.localhost/", false},
      {&kWebView2AppOrigin, "quillbright://localhost/", false},
      {&kWebView2AppOrigin, "about:blank", false},
      {&kWebView2AppOrigin, "", false},
      {&kWebKitAppOrigin, "quillbright://localhost/splash", true},
      {&kWebKitAppOrigin, "http://quillbright.localhost/", false},
  };
  for (const auto& c : cases) {
    Road road;
    auto [fate, answer] = road.send(*c.origin, c.url, R"({"id":1,"cmd":"echo_args"})");
    EXPECT_EQ(fate == PageMessageFate::dispatched, c.accepted) << c.url;
    if (!c.accepted) {
      EXPECT_EQ(fate, PageMessageFate::refused_origin) << c.url;
      ASSERT_EQ(road.lines.size(), 1u) << c.url;
      EXPECT_EQ(road.lines[0], std::string("invoke refused: main from ") + c.url);
    }
    EXPECT_EQ(road.runs, c.accepted ? 1 : 0) << c.url;
  }
}

TEST(PageMessageRoad, HostileMessagesAreDroppedOrRefusedWithoutRunning) {
  const std::string url = "http://quillbright.localhost/";
  struct Case {
    std::string text;
    PageMessageFate fate;
  };
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const Case cases[] = {
      {"", PageMessageFate::unreadable},
      {"not json", PageMessageFate::unreadable},
      {R"({"cmd":"echo_args"})", PageMessageFate::unreadable},
      {R"({"id":-1,"cmd":"echo_args"})", PageMessageFate::unreadable},
      {R"({"id":1})", PageMessageFate::unreadable},
      {R"({"id":1,"cmd":"echo_args","doc":"has space"})", PageMessageFate::unreadable},
      {R"({"id":1,"cmd":"echo_args","doc":7})", PageMessageFate::unreadable},
      {R"({"id":1,"cmd":"echo_args","doc":")" + std::string(65, 'a') + "\"}", PageMessageFate::unreadable},
      // Answered with a refusal, never run.
      {R"({"id":1,"cmd":"echo_args","args":{"value":)" + deep + "}}", PageMessageFate::dispatched},
  };
  for (const auto& c : cases) {
    Road road;
    auto [fate, answer] = road.send(kWebView2AppOrigin, url, c.text);
    EXPECT_EQ(fate, c.fate) << c.text.substr(0, 80);
    EXPECT_EQ(road.runs, 0) << c.text.substr(0, 80);
    if (answer) {
      EXPECT_FALSE(answer->outcome.ok);
    }
  }
}

}  // namespace
}  // namespace qb
