#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/test_app.h"

namespace qb {
namespace {

using test::TestApp;

// Commands that answer with the arguments they read, under real names so
// the rejection texts read as the pages would see them.
CommandTable echo_table() {
  CommandTable t;
  t.add("apply_tweak", [](CommandContext& c) -> CommandResult {
    json out = {{"tweakId", c.text("tweakId")}};
    if (auto v = c.optional_json("value")) out["value"] = *v;
    return reply(out);
  });
  t.add("set_battery_saver", [](CommandContext& c) -> CommandResult { return reply(json(c.boolean("enabled"))); });
  t.add("change_dns", [](CommandContext& c) -> CommandResult {
    auto primary = c.text("primary");
    auto secondary = c.optional_text("secondary");
    return reply(json{{"primary", primary}, {"secondary", secondary ? json(*secondary) : json(nullptr)}});
  });
  t.add("create_optimisation_profile", [](CommandContext& c) -> CommandResult {
    auto name = c.text("name");
    auto description = c.text("description");
    return reply(json{{"name", name}, {"description", description}, {"ids", c.text_list("tweakIds")}});
  });
  t.add("ask_ai", [](CommandContext& c) -> CommandResult {
    auto q = c.text("question");
    auto ctx = c.optional_json("context");
    return reply(json{{"question", q}, {"context", ctx ? *ctx : json("none")}});
  });
  t.add("run_network_diagnostics", [](CommandContext&) -> CommandResult { return reply_null(); });
  t.add("throws", [](CommandContext&) -> CommandResult { throw std::runtime_error("boom"); });
  return t;
}

struct ArgCase {
  const char* command;
  const char* payload;
  bool ok;
  const char* answer;  // the JSON reply or the rejection text
};

TEST(Dispatcher, ArgumentRules) {
  const ArgCase cases[] = {
      {"apply_tweak", R"({})", false,
       "invalid args `tweakId` for command `apply_tweak`: command apply_tweak missing required key tweakId"},
      {"apply_tweak", R"({"tweakId":null})", false,
       "invalid args `tweakId` for command `apply_tweak`: invalid type: null, expected a string"},
      {"apply_tweak", R"({"tweakId":"game-mode","value":null})", true, R"({"tweakId":"game-mode"})"},
      {"apply_tweak", R"({"tweakId":"game-mode","value":[1]})", true, R"({"tweakId":"game-mode","value":[1]})"},
      {"set_battery_saver", R"({"enabled":"true"})", false,
       "invalid args `enabled` for command `set_battery_saver`: invalid type: string \"true\", expected a boolean"},
      {"set_battery_saver", R"({"enabled":true})", true, "true"},
      {"set_battery_saver", R"({"enable":true})", false,
       "invalid args `enabled` for command `set_battery_saver`: command set_battery_saver missing required key "
       "enabled"},
      {"change_dns", R"({"primary":"1.1.1.1"})", true, R"({"primary":"1.1.1.1","secondary":null})"},
      {"change_dns", R"({"primary":"1.1.1.1","secondary":null})", true, R"({"primary":"1.1.1.1","secondary":null})"},
      {"change_dns", R"({"primary":"1.1.1.1","secondary":5})", false,
       "invalid args `secondary` for command `change_dns`: invalid type: integer `5`, expected a string"},
      // The first failing argument decides; later ones are not read.
      {"create_optimisation_profile", R"({"tweakIds":[1]})", false,
       "invalid args `name` for command `create_optimisation_profile`: command create_optimisation_profile missing "
       "required key name"},
      {"create_optimisation_profile", R"({"name":"a","description":"b","tweakIds":["x",1]})", false,
       "invalid args `tweakIds` for command `create_optimisation_profile`: invalid type: integer `1`, expected a "
       "string"},
      {"create_optimisation_profile", R"({"name":"a","description":"b","tweakIds":"x"})", false,
       "invalid args `tweakIds` for command `create_optimisation_profile`: invalid type: string \"x\", expected a "
       "sequence"},
      {"create_optimisation_profile", R"({"name":"a","description":"b","tweakIds":[]})", true,
       R"({"description":"b","ids":[],"name":"a"})"},
      {"ask_ai", R"({"question":"q"})", true, R"({"context":"none","question":"q"})"},
      {"ask_ai", R"({"question":"q","context":{"k":2}})", true, R"({"context":{"k":2},"question":"q"})"},
      {"run_network_diagnostics", R"({"tool":"x"})", true, "null"},
      {"Run_network_diagnostics", R"({})", false, "Command Run_network_diagnostics not found"},
      {" run_network_diagnostics", R"({})", false, "Command  run_network_diagnostics not found"},
      {"throws", R"({})", false, "command throws failed: boom"},
  };
  TestApp app;
  const CommandTable table = echo_table();
  Dispatcher dispatcher(app.app(), table);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.payload);
    auto outcome = invoke_and_wait(dispatcher, c.command, json::parse(c.payload));
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.text, c.answer);
  }
}

TEST(Dispatcher, ACommandNameIsRegisteredOnce) {
  CommandTable t = echo_table();
  const size_t before = t.size();
  EXPECT_THROW(t.add("set_battery_saver", [](CommandContext&) -> CommandResult { return reply_null(); }), std::logic_error);
  EXPECT_EQ(t.size(), before);
  // The first body still answers.
  TestApp app;
  Dispatcher dispatcher(app.app(), t);
  auto outcome = invoke_and_wait(dispatcher, "set_battery_saver", json{{"enabled", true}});
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.text, "true");
  // The program's own table registers each of its commands once.
  EXPECT_NO_THROW(command_table());
}

TEST(Dispatcher, BytesPayloadIsRejectedForTheFirstKey) {
  TestApp app;
  const CommandTable table = echo_table();
  Dispatcher dispatcher(app.app(), table);
  std::promise<InvokeOutcome> answered;
  Invocation inv;
  inv.command = "apply_tweak";
  inv.bytes_payload = true;
  inv.respond = [&](const InvokeOutcome& o) { answered.set_value(o); };
  dispatcher.dispatch(std::move(inv));
  EXPECT_EQ(answered.get_future().get().text,
            "invalid args `tweakId` for command `apply_tweak`: command apply_tweak expected a value for key tweakId "
            "but the IPC call used a bytes payload");
}

TEST(Dispatcher, UnknownNameIsLeftToTheFrameworkAndEveryCallAnswersOnce) {
  TestApp app;
  const CommandTable table = echo_table();
  Dispatcher dispatcher(app.app(), table);
  Invocation unknown;
  unknown.command = "nope";
  EXPECT_FALSE(dispatcher.invoke_handler(unknown));

  constexpr int kCalls = 64;
  std::atomic<int> answers{0};
  std::promise<void> all;
  for (int i = 0; i < kCalls; ++i) {
    Invocation inv;
    inv.command = "set_battery_saver";
    inv.payload = json{{"enabled", i % 2 == 0}};
    inv.respond = [&](const InvokeOutcome& o) {
      EXPECT_TRUE(o.ok);
      if (++answers == kCalls) all.set_value();
    };
    dispatcher.dispatch(std::move(inv));
  }
  all.get_future().get();
  EXPECT_EQ(answers.load(), kCalls);
}

TEST(CoreCommands, ExportVacuumAndSplash) {
  TestApp app;
  auto exported = app.ok("export_database");
  EXPECT_EQ(exported.size(), 12u);
  EXPECT_TRUE(exported["optimisation_history_pending"].empty());
  EXPECT_EQ(exported["tweak_categories"].size(), 7u);
  EXPECT_EQ(exported["optimisation_profiles"][0]["id"], "balanced");
  EXPECT_FALSE(exported.contains("sqlite_sequence"));
  EXPECT_TRUE(app.ok("vacuum_database").is_null());
  EXPECT_TRUE(app.ok("finish_splash").is_null());
  auto main = app.windows().get_window("main");
  ASSERT_TRUE(main);
  EXPECT_TRUE(*main->is_visible());
  EXPECT_FALSE(app.windows().get_window("splash"));
  EXPECT_EQ(app.invoke("nope").text, "Command nope not found");
}

TEST(CoreCommands, PoisonedDbFailsDbCommandsOnly) {
  TestApp app;
  auto body = [&] {
    auto guard = app.state().db->lock();
    ASSERT_TRUE(guard.ok());
    throw std::runtime_error("fault while holding db");
  };
  EXPECT_THROW(body(), std::runtime_error);
  EXPECT_EQ(app.invoke("export_database").text, "poisoned lock: another task failed inside");
  EXPECT_EQ(app.invoke("vacuum_database").text, "poisoned lock: another task failed inside");
  EXPECT_TRUE(app.invoke("finish_splash").ok);
  EXPECT_TRUE(app.state().monitor->lock().ok());
}

}  // namespace
}  // namespace qb
