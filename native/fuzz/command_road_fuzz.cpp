// The command road as a page drives it: an invoke body (a command name and
// its arguments as JSON) read, admitted and dispatched on a simulated
// machine opened fresh for this run, and answered exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <string_view>

#include "commands/command_table.h"
#include "fuzz_support.h"
#include "shell/app_context.h"
#include "shell/page_bridge_script.h"
#include "shell/page_invoke.h"
#include "support/test_app.h"

namespace {

struct Road {
  std::unique_ptr<qb::test::TestApp> app;
  std::unique_ptr<qb::Dispatcher> dispatcher;
  qb::AppContext context = qb::generated_context(qb::AssetTable{});
};

Road& road() {
  static Road* r = [] {
    auto* made = new Road;
    auto machine = qb::fuzz::open_machine(qb::fuzz::scratch_folder(), qb::SimSeed::Defaults);
    if (!machine) std::abort();
    made->app = std::make_unique<qb::test::TestApp>(machine);
    made->dispatcher = std::make_unique<qb::Dispatcher>(made->app->app(), qb::command_table());
    return made;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pages send small bodies; deep nesting is refused on its own road.
  if (size > 4096) return 0;
  Road& r = road();
  auto message = qb::parse_page_message(std::string_view(reinterpret_cast<const char*>(data), size),
                                        qb::PageMessageId::absent);
  if (!message) return 0;
  auto answered = std::make_shared<std::promise<qb::InvokeOutcome>>();
  auto answer = answered->get_future();
  auto count = std::make_shared<std::atomic<int>>(0);
  qb::Invocation inv;
  inv.command = std::move(message->command);
  inv.payload = std::move(message->args);
  inv.respond = [answered, count](const qb::InvokeOutcome& outcome) {
    // Every call is answered exactly once.
    if (count->fetch_add(1) != 0) __builtin_trap();
    answered->set_value(outcome);
  };
  qb::handle_page_invoke(r.context, r.dispatcher->road(), "main", std::move(inv));
  answer.get();
  return 0;
}
