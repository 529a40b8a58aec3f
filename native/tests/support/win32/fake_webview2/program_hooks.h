#pragma once
// What Windows decides and Wine does not: the program's own calls of a few
// user32 functions pass through the fake (its import table, patched when
// the fake is loaded), which logs them and plays Windows' answer where
// Wine's differs: the foreground lock refusing SetForegroundWindow to a
// program in the background, the reason a program gives for holding up the
// session's end (Wine only pretends to keep it).
#include <string>

namespace qb_fake {

// Patches the program's imports of SetForegroundWindow, FlashWindowEx,
// ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy; once.
void hook_program_imports();

// While on, the program's SetForegroundWindow is refused, as Windows'
// foreground lock refuses it.
void refuse_foreground(bool refuse);

// The reason the program last gave for holding up the session's end; ""
// when none is given.
std::string end_block_reason();

}  // namespace qb_fake
