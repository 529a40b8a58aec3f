#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "commands/dispatcher.h"
#include "shell/page_invoke.h"

namespace qb {
namespace {

struct Harness {
  CommandTable table;
  std::atomic<int> runs{0};
  AppHandle app = std::make_shared<App>();
  AppContext context = generated_context(AssetTable{});

  Harness() {
    table.add("echo_args", [this](CommandContext& ctx) -> CommandResult {
      ++runs;
      return reply(json{{"got", ctx.optional_json("value").value_or(json())}});
    });
    table.add("always_fails", [this](CommandContext&) -> CommandResult {
      ++runs;
      return make_error("it failed");
    });
  }

  InvokeOutcome invoke(const std::string& window, const std::string& command, json args = json::object()) {
    Dispatcher dispatcher(app, table);
    auto promise = std::make_shared<std::promise<InvokeOutcome>>();
    auto future = promise->get_future();
    Invocation inv;
    inv.command = command;
    inv.payload = std::move(args);
    inv.respond = [promise](const InvokeOutcome& o) { promise->set_value(o); };
    handle_page_invoke(context, dispatcher.road(), window, std::move(inv));
    return future.get();
  }
};

TEST(PageInvoke, FacilityCommandsAreRefusedInEveryWindow) {
  Harness h;
  for (const char* window : {"main", "splash"}) {
    for (const char* cmd : {"plugin:dialog|message", "plugin:notification|notify", "plugin:opener|open_url",
                            "plugin:shell|open", "plugin:app|version", "plugin:"}) {
      const InvokeOutcome o = h.invoke(window, cmd, json{{"message", "hi"}});
      EXPECT_FALSE(o.ok) << window << " " << cmd;
      EXPECT_EQ(o.text, std::string("Command ") + cmd + " not allowed by ACL");
    }
  }
  EXPECT_EQ(h.runs, 0);
}

TEST(PageInvoke, ProgramCommandsPassFromEveryWindow) {
  Harness h;
  for (const char* window : {"main", "splash"}) {
    const InvokeOutcome ok = h.invoke(window, "echo_args", json{{"value", 42}});
    EXPECT_TRUE(ok.ok) << window;
    EXPECT_EQ(ok.text, R"({"got":42})");
    const InvokeOutcome failed = h.invoke(window, "always_fails");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.text, "it failed");
  }
  EXPECT_EQ(h.runs, 4);
}

TEST(PageInvoke, UnknownNamesReachTheDispatcherAndAreRefusedThere) {
  Harness h;
  for (const char* cmd : {"nope", "Plugin:dialog|message", "echo_args ", ""}) {
    const InvokeOutcome o = h.invoke("main", cmd);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.text, std::string("Command ") + cmd + " not found");
  }
}

TEST(PageInvoke, GrantsAndDenialsDecideFacilityAdmission) {
  PermissionData data;
  data.allowed = {{"main", "plugin:dialog|message"}, {"*", "plugin:clipboard|write_text"}};
  data.denied = {{"splash", "plugin:clipboard|write_text"}};
  struct Case {
    const char* window;
    const char* command;
    bool allowed;
  };
  const Case cases[] = {
      {"main", "plugin:dialog|message", true},       {"splash", "plugin:dialog|message", false},
      {"main", "plugin:clipboard|write_text", true}, {"splash", "plugin:clipboard|write_text", false},
      {"main", "plugin:dialog|ask", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(facility_command_allowed(data, c.window, c.command), c.allowed) << c.window << " " << c.command;
  }

  // A granted facility command goes on to the dispatcher; no facility is
  // registered there, so it ends as an unknown name, not as a refusal.
  Harness h;
  h.context.permissions = data;
  EXPECT_EQ(h.invoke("main", "plugin:dialog|message").text, "Command plugin:dialog|message not found");
}

}  // namespace
}  // namespace qb
