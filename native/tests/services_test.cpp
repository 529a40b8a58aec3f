#include "system/services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/platform_fakes.h"
#include "system/services_data.h"

namespace qb {
namespace {

using test::FakeProcessRunner;

using test::printed;

TEST(ManageService, EachActionRunsItsToolWithTheNameAsOneArgument) {
  struct Case {
    const char* action;
    const char* program;
    std::vector<std::string> args;
  };
  const std::string name = "Print \"Spooler\" & calc.exe";
  const Case cases[] = {
      {"start", "net", {"start", name}},
      {"stop", "net", {"stop", name}},
      {"auto", "sc", {"config", name, "start=", "auto"}},
      {"manual", "sc", {"config", name, "start=", "demand"}},
      {"disable", "sc", {"config", name, "start=", "disabled"}},
  };
  for (const auto& c : cases) {
    FakeProcessRunner runner;
    runner.answer_next(c.program, printed("done\r\n"));
    auto done = manage_service(runner, name, c.action);
    EXPECT_TRUE(done.ok()) << c.action << ": " << done.error_text();
    const auto requests = runner.requests();
    ASSERT_EQ(requests.size(), 1u) << c.action;
    EXPECT_EQ(requests[0].program, c.program);
    EXPECT_EQ(requests[0].args, c.args) << c.action;
  }
}

TEST(ManageService, AnyOtherActionRunsNothing) {
  for (const char* action : {"Start", " start", "stop ", "disabled", "demand", "", "stop & net user x /add"}) {
    FakeProcessRunner runner;
    auto done = manage_service(runner, "Spooler", action);
    ASSERT_FALSE(done.ok()) << action;
    EXPECT_EQ(done.error_text(), std::string("unknown service action: ") + action);
    EXPECT_TRUE(runner.requests().empty()) << action;
  }
}

TEST(ManageService, AToolFailurePrintedOnStandardOutputIsAFailure) {
  FakeProcessRunner runner;
  runner.answer_next("sc", printed("[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an "
                                   "installed service.\r\n\r\n",
                                   1060));
  auto done = manage_service(runner, "NoSuchService", "disable");
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error_text(),
            "[SC] OpenService FAILED 1060:\r\n\r\nThe specified service does not exist as an installed service.");

  runner.answer_next("net", printed("", 2, "System error 5 has occurred.\r\n\r\nAccess is denied.\r\n\r\n"));
  done = manage_service(runner, "Spooler", "stop");
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error_text(), "System error 5 has occurred.\r\n\r\nAccess is denied.");
}

TEST(ServiceLists, RunTheirQueriesAndPassTheEntriesOn) {
  FakeProcessRunner runner;
  runner.answer_next("powershell", printed("{\"Name\":\"Spooler\",\"State\":\"Running\"}\r\n"));
  auto one = list_services(runner);
  ASSERT_TRUE(one.ok()) << one.error_text();
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ(json(record_json((*one)[0])), (json{{"Name", "Spooler"}, {"State", "Running"}}));

  runner.answer_next("powershell", printed("[{\"TaskName\":\"b\"},{\"TaskName\":\"a\"}]"));
  auto two = list_scheduled_tasks(runner);
  ASSERT_TRUE(two.ok());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].task_name, json("b"));

  runner.answer_next("powershell", printed(""));
  auto none = list_services(runner);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());

  const auto requests = runner.requests();
  ASSERT_EQ(requests.size(), 3u);
  ASSERT_EQ(requests[0].args.size(), 3u);
  EXPECT_EQ(requests[0].args[0], "-NoProfile");
  EXPECT_EQ(requests[0].args[1], "-Command");
  EXPECT_EQ(requests[0].args[2],
            "ConvertTo-Json -Compress -InputObject @(Get-CimInstance Win32_Service | Select-Object "
            "Name,DisplayName,StartMode,State)");
  EXPECT_EQ(requests[1].args[2], services_data::kScheduledTaskListScript);
  // The script goes through a command line: no double quote may be in it.
  EXPECT_EQ(std::string(services_data::kScheduledTaskListScript).find('"'), std::string::npos);
}

TEST(ServiceLists, MicrosoftsOwnTasksAreToldByFolderAuthorOrPublisher) {
  struct Case {
    json task;
    bool microsoft;
  };
  const Case cases[] = {
      {{{"TaskPath", "\\Microsoft\\Windows\\Defrag\\"}, {"Author", nullptr}}, true},
      {{{"TaskPath", "\\microsoft\\Office\\"}}, true},
      // Only the folder itself: a folder whose name begins with the word is not Windows'.
      {{{"TaskPath", "\\MicrosoftFans\\"}, {"Author", "Fan Club"}}, false},
      {{{"TaskPath", "\\Microsoft"}, {"Author", nullptr}}, false},
      // An updater in the root folder with no author, known by its file.
      {{{"TaskPath", "\\"}, {"Author", nullptr}, {"Publisher", "Microsoft Corporation"}}, true},
      {{{"TaskPath", "\\"}, {"Author", " Microsoft Corporation "}, {"Publisher", nullptr}}, true},
      {{{"TaskPath", "\\"}, {"Author", "Microsoft"}}, true},
      {{{"TaskPath", "\\"}, {"Author", "NVIDIA Corporation"}, {"Publisher", "NVIDIA Corporation"}}, false},
      // A name that only begins with the word is someone else's.
      {{{"TaskPath", "\\"}, {"Author", "MicrosoftFanTools Ltd"}, {"Publisher", "Microsofty"}}, false},
      {{{"TaskPath", "\\Vendor\\"}, {"Author", nullptr}, {"Publisher", nullptr}}, false},
      {{{"TaskPath", 7}, {"Author", 3}}, false},
      {json::array(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_microsoft_task(c.task), c.microsoft) << c.task.dump();

  FakeProcessRunner runner;
  runner.answer_next("powershell",
                     printed(R"([{"TaskName":"Edge","TaskPath":"\\","Author":null,"Publisher":"Microsoft Corporation"},)"
                             R"({"TaskName":"Nv","TaskPath":"\\","Author":"NVIDIA Corporation","Publisher":null}])"));
  auto listed = list_scheduled_tasks(runner);
  ASSERT_TRUE(listed.ok()) << listed.error_text();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].task_name, json("Nv"));
}

TEST(ServiceLists, APowerShellFailureIsTheError) {
  FakeProcessRunner runner;
  runner.answer_next("powershell", printed("\r\n", 1, "  Get-CimInstance : Access denied \r\n"));
  auto listed = list_services(runner);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error_text(), "Get-CimInstance : Access denied");
}

}  // namespace
}  // namespace qb
