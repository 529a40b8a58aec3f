#pragma once
// SQLite's own check of a database file's structure, run before the program
// writes to the file: a damaged file written to spreads its damage.
#include <string>
#include <vector>

#include "util/result.h"

struct sqlite3;

namespace qb {

enum class StructureCheck {
  // PRAGMA quick_check: every page and record can be read, nothing is out
  // of order. Reads the whole file once.
  Quick,
  // PRAGMA integrity_check: the same, and every index holds exactly the
  // rows of its table, which quick_check does not compare (an index that
  // misses a row passes it). Costs several times as much.
  Full,
};

// What the check finds wrong, in SQLite's words; none when the file is
// sound. A file that is not a database, or whose pages SQLite cannot read
// as its own, is one fault of that text. Fails only when the check cannot
// run at all (the file is locked by another program, cannot be read), with
// SQLite's text.
Result<std::vector<std::string>> database_faults(sqlite3* db, StructureCheck how);

// The faults as one line: the first few joined, and how many more there are.
std::string faults_text(const std::vector<std::string>& faults);

}  // namespace qb
