#pragma once
// A row of a table as the database or a file might hold it: a text, a whole
// number, a text that may be null and a value passed on as it came, for the
// tests of records read by their declared keys.
#include <cstdint>
#include <optional>
#include <string>

#include "util/json_record.h"

namespace qb {

struct SampleRow {
  std::string name;
  int64_t count = 0;
  std::optional<std::string> note;
  std::optional<json> raw;
};

template <class Visit>
void each_field(const SampleRow& r, Visit&& field) {
  field("name", r.name);
  field("count", r.count);
  field("note", r.note);
  field("raw", r.raw, omit_when_absent);
}

}  // namespace qb
