#include "shell/program_options.h"

#include <charconv>

namespace qb {

Result<ProgramOptions> parse_program_options(const std::vector<std::string>& args) {
  ProgramOptions line;
  bool port_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--serve") {
      line.serve = true;
    } else if (arg == "--no-dialogs") {
      line.no_dialogs = true;
    } else if (arg == "--port") {
      if (i + 1 >= args.size()) return make_error("--port needs a number");
      const std::string& text = args[++i];
      int port = -1;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return make_error("--port needs a number from 0 to 65535, not " + text);
      }
      line.port = port;
      port_given = true;
    } else {
      return make_error("unknown argument: " + arg);
    }
  }
  if (port_given && !line.serve) return make_error("--port only applies with --serve");
  return line;
}

}  // namespace qb
