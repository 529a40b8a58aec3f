#include "platform/sim/sim_powershell.h"

#include "util/text.h"
#include "util/unicode_text.h"

namespace qb {
namespace {

class SimPowerShell : public SimTool {
 public:
  explicit SimPowerShell(std::weak_ptr<SimToolTable> table) : table_(std::move(table)) {}

  Result<ProcessOutput> run(const SimContext& machine, const ProcessRequest& request) override {
    // PowerShell takes everything after -Command as the script, joined by
    // spaces; parameters before it (-NoProfile, -NonInteractive) change
    // nothing here.
    std::string script;
    bool found = false;
    for (size_t i = 0; i < request.args.size(); ++i) {
      if (found) {
        if (!script.empty()) script.push_back(' ');
        script += request.args[i];
      } else if (iequals_ascii(request.args[i], "-Command") || iequals_ascii(request.args[i], "-c")) {
        found = true;
      }
    }
    if (!found) return sim_stdout("");
    auto table = table_.lock();
    auto handler = table ? table->find_powershell_handler(script) : nullptr;
    if (!handler) return powershell_unknown_command(script);
    return handler->run(machine, script);
  }

 private:
  std::weak_ptr<SimToolTable> table_;
};

}  // namespace

std::shared_ptr<SimTool> make_sim_powershell(std::weak_ptr<SimToolTable> table) {
  return std::make_shared<SimPowerShell>(std::move(table));
}

ProcessOutput powershell_unknown_command(const std::string& script) {
  std::string_view rest = trim_white_space(script);
  size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != ';' && rest[end] != '(' &&
         rest[end] != '|') {
    ++end;
  }
  const std::string word(rest.substr(0, end));
  std::string text = word + " : The term '" + word +
                     "' is not recognized as the name of a cmdlet, function, script file, or operable program. "
                     "Check the spelling of the name, or if a path was included, verify that the path is correct "
                     "and try again.\r\nAt line:1 char:1\r\n+ " +
                     std::string(rest) + "\r\n+ " + std::string(word.empty() ? 1 : word.size(), '~') +
                     "\r\n    + CategoryInfo          : ObjectNotFound: (" + word +
                     ":String) [], CommandNotFoundException\r\n"
                     "    + FullyQualifiedErrorId : CommandNotFoundException\r\n \r\n";
  return sim_stderr(text, 1);
}

}  // namespace qb
