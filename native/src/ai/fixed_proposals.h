#pragma once
// The intent analysis' fixed keyword groups and the proposals they append.
#include <array>
#include <span>
#include <string_view>

#include "util/fixed_list.h"

namespace qb {

enum class ProposalTarget { none, tweak, cleanup, page };

struct FixedProposalRow {
  std::string_view id;
  std::string_view action_type;
  // For a row that applies a catalogue tweak, the catalogue's rating and
  // rights are what the proposal says (these cells only repeat them). A row
  // that opens a page needs no rights: the page asks for what it changes.
  std::string_view risk_level;
  bool requires_admin;
  ProposalTarget target;
  std::string_view target_value;
  std::string_view title;
  std::string_view description;  // empty where it is built at run time
  std::string_view estimated_impact;
  std::string_view cannot_undo = {};  // empty for an action the history records, or one that changes nothing
};

// When a row of a triggered group is appended.
enum class RowCondition { always, nvidia_gpu, memory_below_16_gib };

struct GroupRow {
  int row;  // 1-based number in kFixedProposalRows
  RowCondition condition;
};

struct KeywordGroup {
  FixedList<std::string_view, 8> keywords;
  FixedList<GroupRow, 6> rows;
};

extern const std::array<FixedProposalRow, 30> kFixedProposalRows;
extern const std::span<const KeywordGroup> kKeywordGroups;

// Row 17's description is built from the installed memory.
inline constexpr int kVirtualMemoryRow = 17;
extern const std::string_view kVirtualMemoryBeforeGib;
extern const std::string_view kVirtualMemoryAfterGib;

extern const std::array<std::string_view, 3> kNvidiaNameMarks;
extern const std::string_view kUnknownGpuName;

extern const std::string_view kFoundActionsBeforeCount;
extern const std::string_view kFoundActionsBeforeQuestion;
extern const std::string_view kFoundOneActionBeforeQuestion;
extern const std::string_view kFoundActionsAfterQuestion;

}  // namespace qb
