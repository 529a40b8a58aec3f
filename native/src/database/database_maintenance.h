#pragma once
#include <map>
#include <string>
#include <vector>

#include "database/database.h"
#include "util/json_record.h"

namespace qb {

// Every table of the database (SQLite's own and full-text tables left out)
// mapped to the array of its rows.
using DatabaseExport = std::map<std::string, std::vector<AnyObject>>;
Result<DatabaseExport> export_database(Database& db);

// A table name as an SQL identifier: double quotes around it, inner double
// quotes doubled.
std::string quote_identifier(const std::string& name);

}  // namespace qb
