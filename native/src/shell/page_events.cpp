#include "shell/page_events.h"

#include "util/json_reader.h"

namespace qb {

std::string page_event_script(std::string_view event, const json& detail) {
  const std::string name = json(std::string(event)).dump();
  return "window.dispatchEvent(new CustomEvent(" + name + ", {detail: " +
         detail.dump(-1, ' ', /*ensure_ascii=*/true, json::error_handler_t::replace) + "}));";
}

bool kept_for_next_page(std::string_view command) {
  return command == "apply_optimisation_profile" || command == "restore_from_point";
}

json run_ended_unseen_detail(const std::string& command, const InvokeOutcome& outcome) {
  json detail = {{"command", command}, {"ok", outcome.ok}};
  if (!outcome.ok) {
    detail["error"] = outcome.text;
    return detail;
  }
  // The command's own reply, which the page reads as it would have read
  // its answer.
  auto reply = parse_json(outcome.text);
  detail["reply"] = reply ? std::move(*reply) : json();
  return detail;
}

}  // namespace qb
