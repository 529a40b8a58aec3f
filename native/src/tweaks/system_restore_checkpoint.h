#pragma once
// Asking Windows System Restore for a checkpoint alongside our own snapshot.
#include <string>
#include <string_view>

#include "platform/process_runner.h"

namespace qb {

// The user's name goes inside a single-quoted PowerShell string. PowerShell
// ends such a string at any of five quote characters (U+0027 and the curly
// U+2018 to U+201B), so all five are removed; nothing else can leave a
// single-quoted string. The stored restore point keeps the name unchanged.
std::string checkpoint_command(std::string_view name);

inline constexpr const char* kCheckpointCreatedMessage = "Snapshot saved and Windows restore point created";
inline constexpr const char* kCheckpointSkippedMessage =
    "Snapshot saved; Windows made no new restore point because one was made within the last 24 hours";
inline constexpr const char* kCheckpointUnavailableMessage =
    "Snapshot saved (Windows System Restore unavailable or disabled)";

// Runs the checkpoint and answers the message for the reply: the Windows
// restore point was made, Windows skipped it (one was made within the last
// day), or System Restore is unavailable. A tool that does not start, fails,
// or hangs past its time limit all mean the last; our own snapshot is
// already stored either way.
std::string create_windows_restore_point(ProcessRunner& processes, std::string_view name);

}  // namespace qb
