#pragma once
// The road of one message a page posts, shared by the window hosts: only a
// document of the own origin may invoke; the message is read by the shared
// reader and goes through the shared invoke road; the answer comes back
// once, tagged with the document that asked, for the host to deliver on its
// UI thread (or to drop when that document is gone).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "state/invocation.h"
#include "shell/app_context.h"
#include "shell/desktop_origin.h"
#include "shell/start_gate.h"

namespace qb {

// Who posted: the window and the document as the engine reports them.
struct PageMessageSender {
  std::string window_label;
  // The sending document's address.
  std::string document_url;
  // The host's count of documents in that window, taken when the message
  // arrived; the answer must reach this document and no later one.
  uint64_t document_number = 0;
};

struct PageAnswer {
  uint64_t document_number = 0;
  // The page's own document token; empty when it sent none.
  std::string document_token;
  uint64_t id = 0;
  // The command asked for, for the host's trace.
  std::string command;
  InvokeOutcome outcome;
};

enum class PageMessageFate {
  dispatched,       // the answer will follow through `answer`
  refused_origin,   // not from the own origin: dropped unanswered
  unreadable,       // no id or command to answer: dropped
};

// Runs on the UI thread. `answer` is called exactly once for a dispatched
// message, on whatever thread finished the command. `trace` may be empty.
PageMessageFate receive_page_message(const AppContext& context, const CommandRoad& commands, const AppOrigin& origin,
                                     const PageMessageSender& sender, std::string_view text,
                                     std::function<void(PageAnswer)> answer,
                                     const std::function<void(const std::string&)>& trace);

// The same road behind the start gate: the message waits at `gate` while
// the program's setup runs and takes the road above once it has ended. One
// that finds too many already waiting is answered kTooManyEarlyCallsText at
// once (a foreign or unreadable one, as ever, not at all). UI thread only;
// `context` must outlive the gate's queue.
void receive_page_message_after_start(StartGate& gate, const AppContext& context, CommandRoad commands,
                                      const AppOrigin& origin, PageMessageSender sender, std::string text,
                                      std::function<void(PageAnswer)> answer,
                                      std::function<void(const std::string&)> trace);

}  // namespace qb
