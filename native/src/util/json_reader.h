#pragma once
// Reading JSON that comes from outside the program: page messages, the
// loopback mode's invoke bodies, tools' output, the simulated machine's
// files. The parser itself keeps its own stack, but every later walk over a
// document (copying, comparing, writing it out) recurses once per level, so
// a text nested a few hundred thousand levels deep would overflow the
// thread's stack long after it was accepted. The depth is therefore bounded
// while the document is built, before anything else sees it.
#include <cstddef>
#include <string>
#include <string_view>

#include "util/json_text.h"
#include "util/result.h"

namespace qb {

// Far deeper than any page, tool or simulated-machine file nests (a deep
// registry key in the simulated machine's file takes two levels per key).
inline constexpr size_t kMaxJsonDepth = 512;

struct JsonReading {
  // The document; discarded when the text is not JSON.
  json value;
  // The JSON reader's description of why the text is not JSON; empty when it is.
  std::string error;
  // Where the reader stopped on a text that is not JSON: bytes read, counting
  // the one it could not take (the text's length when it ended too soon).
  // 0 when the text is JSON.
  size_t error_byte = 0;
  // An array or object sat deeper than the limit. It was not built: it reads
  // as null in `value`, so a caller must not use `value` as it stands.
  bool too_deep = false;
};

// Reads `text` as one JSON value (white space around it allowed), building
// nothing nested deeper than `max_depth`. A byte-order mark is skipped, as
// the JSON reader does. Anything after the value other than white space is
// a fault, a NUL byte included: the reader itself would stop at a NUL and
// take what follows for the end of the text.
JsonReading read_json(std::string_view text, size_t max_depth = kMaxJsonDepth);

// "JSON nested deeper than 512 levels"
std::string json_too_deep_text(size_t max_depth = kMaxJsonDepth);

// The document, or an error: the reader's description when the text is not
// JSON, json_too_deep_text() when it nests too deep.
Result<json> parse_json(std::string_view text, size_t max_depth = kMaxJsonDepth);

}  // namespace qb
