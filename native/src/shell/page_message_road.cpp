#include "shell/page_message_road.h"

#include <memory>
#include <utility>

#include "shell/page_bridge_script.h"
#include "shell/page_invoke.h"

namespace qb {

PageMessageFate receive_page_message(const AppContext& context, const CommandRoad& commands, const AppOrigin& origin,
                                     const PageMessageSender& sender, std::string_view text,
                                     std::function<void(PageAnswer)> answer,
                                     const std::function<void(const std::string&)>& trace) {
  auto say = [&trace](const std::string& line) {
    if (trace) trace(line);
  };
  if (!is_app_origin_url(sender.document_url, origin)) {
    say("invoke refused: " + sender.window_label + " from " + sender.document_url);
    return PageMessageFate::refused_origin;
  }
  auto message = parse_page_message(text);
  if (!message) {
    say("invoke ignored: " + sender.window_label + ": " + message.error_text());
    return PageMessageFate::unreadable;
  }

  Invocation inv;
  inv.command = message->command;
  inv.payload = std::move(message->args);
  const bool refused = message->too_deep;
  // Shared so the callback stays copyable, as Invocation asks.
  auto tag = std::make_shared<PageAnswer>();
  tag->document_number = sender.document_number;
  tag->document_token = std::move(message->document);
  tag->id = message->id;
  tag->command = message->command;
  inv.respond = [tag, answer = std::move(answer)](const InvokeOutcome& outcome) {
    PageAnswer done = *tag;
    done.outcome = outcome;
    answer(std::move(done));
  };
  if (refused) {
    inv.respond(InvokeOutcome{false, arguments_too_deep_text(inv.command)});
    return PageMessageFate::dispatched;
  }
  handle_page_invoke(context, commands, sender.window_label, std::move(inv));
  return PageMessageFate::dispatched;
}

void receive_page_message_after_start(StartGate& gate, const AppContext& context, CommandRoad commands,
                                      const AppOrigin& origin, PageMessageSender sender, std::string text,
                                      std::function<void(PageAnswer)> answer,
                                      std::function<void(const std::string&)> trace) {
  auto refuse = [&origin, &sender, &text, &answer] {
    if (!is_app_origin_url(sender.document_url, origin)) return;
    auto message = parse_page_message(text);
    if (!message) return;
    PageAnswer done;
    done.document_number = sender.document_number;
    done.document_token = message->document;
    done.id = message->id;
    done.command = message->command;
    done.outcome = InvokeOutcome{false, kTooManyEarlyCallsText};
    answer(std::move(done));
  };
  auto go = [&context, commands, origin, sender, text, answer, trace] {
    (void)receive_page_message(context, commands, origin, sender, text, answer, trace);
  };
  gate.pass(std::move(go), refuse);
}

}  // namespace qb
