#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands/dispatcher.h"
#include "support/sample_row.h"
#include "support/test_app.h"

namespace qb {

// A reply record of this test alone: one field of each kind the
// declarations know.
struct SampleReply {
  std::string name;
  uint64_t count = 0;
  float share = 0;
  bool done = false;
  std::optional<std::string> note;
  std::optional<std::string> hint;
  std::vector<std::string> tags;
};

template <class Visit>
void each_field(const SampleReply& r, Visit&& field) {
  field("name", r.name);
  field("count", r.count);
  field("share", r.share);
  field("done", r.done);
  field("note", r.note);
  field("hint", r.hint, omit_when_absent);
  field("tags", r.tags);
}

namespace {

// What a command answers is written from the declaration its shape is
// read from, so the two cannot part.
TEST(CommandTable, WritesAndDescribesEachReplyFromOneDeclaration) {
  using Either = std::variant<std::vector<SampleReply>, bool>;
  CommandTable table;
  table.add("sample", [](CommandContext& ctx) -> Result<SampleReply> {
    SampleReply r{"a", 3, 35.0f, true, std::nullopt, std::nullopt, {"x"}};
    if (ctx.optional_flag("hinted")) r.hint = "h";
    return r;
  });
  table.add("either", [](CommandContext& ctx) -> Result<Either> {
    if (ctx.optional_flag("flag")) return Either(false);
    return Either(std::vector<SampleReply>{});
  });
  table.add("acts", [](CommandContext&) -> Result<Nothing> { return Nothing{}; });
  table.add("fails", [](CommandContext&) -> Result<Nothing> { return Error("No such thing"); });

  test::TestApp app;
  Dispatcher dispatcher(app.app(), table);
  const struct {
    const char* command;
    const char* payload;
    const char* answer;
  } cases[] = {
      {"sample", "{}", R"({"name":"a","count":3,"share":35.0,"done":true,"note":null,"tags":["x"]})"},
      {"sample", R"({"hinted":true})", R"({"name":"a","count":3,"share":35.0,"done":true,"note":null,"hint":"h","tags":["x"]})"},
      {"either", "{}", "[]"},
      {"either", R"({"flag":true})", "false"},
      {"acts", "{}", "null"},
      {"fails", "{}", "No such thing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invoke_and_wait(dispatcher, c.command, json::parse(c.payload)).text, c.answer) << c.command << c.payload;
  }

  const ordered_json record = ordered_json::parse(
      R"({"record":[{"key":"name","shape":"string"},{"key":"count","shape":"number"},)"
      R"({"key":"share","shape":"number"},{"key":"done","shape":"boolean"},)"
      R"({"key":"note","shape":{"nullable":"string"}},{"key":"hint","shape":"string","omittable":true},)"
      R"({"key":"tags","shape":{"list":"string"}}]})");
  const ordered_json shapes = table.reply_shapes();
  EXPECT_EQ(shapes["sample"], record);
  EXPECT_EQ(shapes["either"], (ordered_json{{"union", {{{"list", record}}, "boolean"}}}));
  EXPECT_EQ(shapes["acts"], "null");
}

// Rows read from a file hold whatever the file holds; the reply keeps its
// declared kinds.
TEST(CommandTable, ARecordReadFromARowKeepsItsDeclaredKinds) {
  const struct {
    const char* row;
    const char* reply;
  } cases[] = {
      {R"({"name":"a","count":2,"note":"n","raw":[1]})", R"({"name":"a","count":2,"note":"n","raw":[1]})"},
      {R"({"name":7,"count":"x","note":null,"raw":null,"extra":1})", R"({"name":"7","count":0,"note":null,"raw":null})"},
      {R"({})", R"({"name":"","count":0,"note":null})"},
      {R"("not a row")", R"({"name":"","count":0,"note":null})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_json_text(record_json(read_record<SampleRow>(json::parse(c.row)))), c.reply) << c.row;
  }
}

// A reply's text is written as its record is walked; it must be the text of
// the tree the same declaration builds, byte for byte, whatever it holds.
TEST(CommandTable, AReplysTextIsTheTextOfItsTree) {
  const SampleReply plain{"a", 3, 35.0f, true, std::nullopt, std::nullopt, {"x"}};
  const SampleReply odd{"Wi-Fi \xff \x01 \"q\" \\ \u00e9\u4e2d\U0001F600", UINT64_MAX, std::nanf(""), false,
                        "", "h\n", {}};
  const auto same = [](const auto& value, const char* what) {
    EXPECT_EQ(record_text(value), to_json_text(record_json(value))) << what;
  };
  same(plain, "a record");
  same(odd, "odd texts, the largest count, a float that is no number, an empty list");
  same(std::vector<SampleReply>{plain, odd}, "a list of records");
  same(std::vector<SampleReply>{}, "an empty list");
  same(std::map<std::string, SampleReply>{{"z\xff", plain}, {"a", odd}}, "a map");
  same(std::map<std::string, int>{}, "an empty map");
  same(std::variant<std::vector<SampleReply>, bool>(true), "a variant");
  same(Nothing{}, "nothing");
  same(AnyObject{json::parse(R"({"b":[1,2.5,{"c":null}],"a":"\u00e9"})")}, "an object passed on");
  same(SampleRow{"n", -4, "t", json::parse(R"([1,{"k":"v"}])")}, "a record with a value passed on");
  same(std::optional<std::string>(), "an absent value");
  same(-0.0f, "a float alone");
}

}  // namespace
}  // namespace qb
