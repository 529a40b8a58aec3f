#pragma once
// Disk cleanup: what each of the eight categories holds, and emptying the
// categories the user picked.
//
// The cleanup runs with administrator rights over folders a user can
// redirect (TEMP, LOCALAPPDATA), so a folder that is a drive root, the
// Windows folder, a profile folder or an ancestor of one, that is a link or
// lies behind one, or that a variable names where none of the user's own
// temporary or cache folders can be (is_trusted_environment_folder), is
// passed over: it measures 0 and cleaning it removes nothing (and says so
// in the run's errors when a variable named it).
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process_runner.h"
#include "util/json_record.h"
#include "util/result.h"

namespace qb {

struct CleanupMachine {
  FileSystem& files;
  Environment& environment;
  ProcessRunner& processes;
};

// The system temporary folder, TEMP (when set), then C:\Windows\Temp.
std::vector<std::string> temp_directories(Environment& environment);

// LOCALAPPDATA, or "." when it is not set.
std::string local_app_data_dir(Environment& environment);

// {category id: bytes} for the eight categories. Each distinct temporary
// folder is counted once, and one inside another not at all, so the figure
// is what cleaning would free. Beside them, under kNotMeasuredKey, the
// folders a variable names that are left alone, so that a category showing
// 0 bytes says why before anyone cleans.
inline constexpr const char* kNotMeasuredKey = "notMeasured";

struct NotMeasured {
  std::string category;  // the category's id
  std::string folder;
  std::string reason;
};

template <class Visit>
void each_field(const NotMeasured& r, Visit&& field) {
  field("category", r.category);
  field("folder", r.folder);
  field("reason", r.reason);
}

using CleanupEstimates = std::map<std::string, std::variant<uint64_t, std::vector<NotMeasured>>>;
CleanupEstimates estimate_cleanup_sizes(const CleanupMachine& machine);

// Fails with "Unknown cleanup category: {id}" (or "...categories: {a}, {b}")
// when any text of `categories` is none of the eight ids.
Result<void> check_cleanup_categories(const std::vector<std::string>& categories);

struct CleanedItem {
  std::string category;  // the category's display name
  uint64_t count = 0;
  uint64_t size = 0;
};

// What stayed in one cleaned folder, for one reason.
struct NotRemoved {
  std::string category;  // the category's display name
  std::string folder;
  uint64_t count = 0;
  uint64_t size = 0;
  std::string reason;
};

struct CleanupReport {
  uint64_t freed_space = 0;
  std::vector<CleanedItem> cleaned_items;
  std::vector<std::string> errors;
  std::vector<NotRemoved> not_removed;
};

template <class Visit>
void each_field(const CleanedItem& r, Visit&& field) {
  field("category", r.category);
  field("count", r.count);
  field("size", r.size);
}

template <class Visit>
void each_field(const NotRemoved& r, Visit&& field) {
  field("category", r.category);
  field("folder", r.folder);
  field("count", r.count);
  field("size", r.size);
  field("reason", r.reason);
}

template <class Visit>
void each_field(const CleanupReport& r, Visit&& field) {
  field("freedSpace", r.freed_space);
  field("cleanedItems", r.cleaned_items);
  field("errors", r.errors);
  field("notRemoved", r.not_removed);
}

// One item per id of `categories`, in order (repeats too), counting only
// what was removed. A list holding an unknown id is refused whole, before
// anything is deleted. The errors list a failed recycle-bin run and every
// folder named by a variable that was left alone
// (is_trusted_environment_folder); what stayed is named per cleaned folder
// and reason.
Result<CleanupReport> clean_categories(const CleanupMachine& machine, const std::vector<std::string>& categories);

}  // namespace qb
