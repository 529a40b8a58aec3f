#pragma once
// The played page: what the front end in each window would do, reduced to
// what the host's side of the bridge can be held to. Each web view, once
// its first document has loaded, asks for a set of resources, tries
// navigations, windows and permissions the host must refuse, posts
// messages from foreign sources and malformed ones, and invokes commands
// through the same message form the page bridge script uses, reading the
// answers as that script does (a string message with the document's token).
// What the splash page does then depends on the scenario.
#include <string>
#include <string_view>

#include "com_support.h"
#include "fake_browser.h"
#include "scenario_names.h"

namespace qb_fake {

// A scenario's name as the fake's code writes it: only a name of
// scenarios.json compiles, so a scenario is named in that one list.
struct ScenarioName {
  consteval ScenarioName(const char* text) : name(text) {
    bool known = false;
    for (std::string_view n : kScenarioNames) known = known || n == name;
    if (!known) throw "not a scenario of scenarios.json";
  }
  std::string_view name;
};

// The scenario being played (QB_FAKE_WEBVIEW2_SCENARIO, read once; what
// each plays is told in scenarios.json). A name the list does not hold is
// logged as the fake's own error and plays nothing of a scenario.
class Scenario {
 public:
  explicit Scenario(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool operator==(ScenarioName other) const { return name_ == other.name; }

 private:
  std::string name_;
};
const Scenario& scenario();

// Starts playing the page of a web view the host just received.
void play_page(const Ref<FakeWebView>& view);

}  // namespace qb_fake
