#pragma once
// Names that the page chooses and that reach a tool's command line (a power
// plan, a restore point, a service) or are stored to be shown again (a
// profile). A NUL cuts a command line short where the tool reads it, and
// other control characters can break the line or the tool's own parsing, so
// such names are refused; a name also has a bounded length. Error texts
// that repeat a text from the page repeat it only as echoed_name() shows it.
#include <cstddef>
#include <string>
#include <string_view>

#include "util/result.h"

namespace qb {

// Characters (code points), not bytes.
inline constexpr size_t kMaxNameLength = 256;

// Whether a name of spaces alone (or the empty name) is taken. Such a name
// shows as nothing where the page lists it, so a name that is listed for
// the user to tell apart refuses it.
enum class BlankName { Allowed, Refused };

// Fails with "{what} name must not contain control characters" when `name`
// holds NUL or another control character (U+0000 to U+001F, U+007F to
// U+009F), with "{what} name must be at most 256 characters long" when it is
// longer, and, when blank names are refused, with "{what} name must not be
// blank" when it is spaces alone as the page's trim() sees them (White_Space
// and U+FEFF), the empty name among them.
Result<void> check_name(std::string_view what, std::string_view name, BlankName blank = BlankName::Allowed);

// Characters (code points) of UTF-8 `text`; bytes that are not UTF-8 count
// as they come, so any text the page sends can be measured.
size_t character_count(std::string_view text);

// True when `text` holds NUL or another control character (as above).
bool has_control_character(std::string_view text);

// What two names share when they differ only in letter case (full Unicode
// lower-casing) or in white space at either end (White_Space and U+FEFF, as
// the page's trim() sees it): listed side by side they read as one name, so
// a name a list must tell apart is compared by this key.
std::string name_key(std::string_view name);

// `text` as an error text may repeat it: control characters written as
// \u00XX, and only its first 256 characters, followed by "..." when cut.
std::string echoed_name(std::string_view text);

}  // namespace qb
