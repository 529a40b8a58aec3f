// The two PowerShell list queries on the simulated machine.
#include "platform/sim/services/sim_services.h"

#include <cctype>
#include <optional>

#include "util/text.h"

namespace qb {
namespace {

// ConvertTo-Json -Compress keeps Select-Object's property order.
ProcessOutput print_selected(const SimContext& machine, const char* list, std::initializer_list<const char*> keys,
                             const std::function<bool(const json&)>& keep) {
  ordered_json out = ordered_json::array();
  machine.state->view(kSimServicesArea, [&](const json& doc) {
    auto entries = doc.find(list);
    if (entries == doc.end() || !entries->is_array()) return;
    for (const auto& e : *entries) {
      if (!e.is_object() || !keep(e)) continue;
      ordered_json row = ordered_json::object();
      for (const char* key : keys) {
        auto v = e.find(key);
        row[key] = v == e.end() ? ordered_json(nullptr) : ordered_json::parse(v->dump());
      }
      out.push_back(std::move(row));
    }
  });
  return sim_stdout(to_json_text(out) + "\r\n");
}

}  // namespace

ProcessOutput sim_service_list(const SimContext& machine) {
  return print_selected(machine, "services", {"Name", "DisplayName", "StartMode", "State"},
                        [](const json&) { return true; });
}

bool sim_wildcard_like(std::string_view text, std::string_view pattern) {
  // Backtracking to the last star: enough for the short patterns scripts use.
  size_t t = 0;
  size_t p = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

ProcessOutput sim_scheduled_task_list(const SimContext& machine, const std::string& script) {
  std::optional<std::string> left_out;
  constexpr std::string_view kNotLike = "-notlike '";
  if (size_t at = script.find(kNotLike); at != std::string::npos) {
    const size_t from = at + kNotLike.size();
    if (size_t end = script.find('\'', from); end != std::string::npos) left_out = script.substr(from, end - from);
  }
  return print_selected(machine, "tasks", {"TaskName", "TaskPath", "State", "Author", "Publisher"},
                        [&left_out](const json& task) {
                          return !left_out || !sim_wildcard_like(task.value("TaskPath", ""), *left_out);
                        });
}

}  // namespace qb
