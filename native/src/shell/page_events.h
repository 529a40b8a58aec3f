#pragma once
// What a window host tells a page unasked: DOM events dispatched on the
// page's window, which the front end listens for (src/lib/download.ts,
// src/features/tweaks/unseenRuns.ts). Only the Windows host sends them.
#include <string>
#include <string_view>

#include "state/invocation.h"
#include "util/json_text.h"

namespace qb {

// A download the host saves itself could not be saved: {name, reason}.
inline constexpr std::string_view kDownloadFailedEvent = "quillbright-download-failed";
// A run of several changes ended after the document that asked for it was
// gone: run_ended_unseen_detail().
inline constexpr std::string_view kRunEndedUnseenEvent = "quillbright-run-ended-unseen";

// The script that dispatches `event` with `detail` on the page's window.
// The detail is written as ASCII-only JSON, a valid script literal
// wherever it stands, whatever texts it holds.
std::string page_event_script(std::string_view event, const json& detail);

// Whether the answer of `command` is kept for the next document of its
// window when the document that asked is gone (its engine ended with a
// session's end that was then cancelled, its page was reloaded): the runs
// of several changes, a profile and a restore point, whose page would
// otherwise never learn what they changed and what they did not try.
bool kept_for_next_page(std::string_view command);

// The detail of kRunEndedUnseenEvent: {"command", "ok", "reply"} with the
// command's reply as JSON when it answered, {"command", "ok", "error"} with
// its error text when it failed.
json run_ended_unseen_detail(const std::string& command, const InvokeOutcome& outcome);

}  // namespace qb
