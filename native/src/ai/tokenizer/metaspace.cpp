#include "ai/tokenizer/metaspace.h"

#include "ai/tokenizer/json_fields.h"
#include "ai/tokenizer/tokenizer_error.h"
#include "util/unicode_text.h"

namespace qb {

MetaspaceSettings parse_metaspace_settings(const json& node, const std::string& where) {
  using namespace json_fields;
  MetaspaceSettings s;
  s.replacement = char_field(node, "replacement", where);
  append_utf8(s.replacement_text, s.replacement);
  if (auto scheme = optional_string_field(node, "prepend_scheme", where, 16)) {
    if (*scheme == "always") {
      s.prepend_scheme = PrependScheme::Always;
    } else if (*scheme == "first") {
      s.prepend_scheme = PrependScheme::First;
    } else if (*scheme == "never") {
      s.prepend_scheme = PrependScheme::Never;
    } else {
      throw TokenizerError(where + ": unknown prepend_scheme \"" + *scheme + "\"");
    }
  } else {
    s.prepend_scheme = bool_field(node, "add_prefix_space", true, where) ? PrependScheme::Always : PrependScheme::Never;
  }
  s.split = bool_field(node, "split", true, where);
  return s;
}

}  // namespace qb
