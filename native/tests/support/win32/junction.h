#pragma once
// Junctions (folder mount points) for the Windows tests: the link the
// cleanup must remove without following.
#include <string>

#include "util/result.h"

namespace qb::test {

// Makes the new folder `link` a junction to the folder `target`; both are
// absolute paths.
Result<void> make_junction(const std::wstring& link, const std::wstring& target);

// Wine keeps links as the host's symbolic links and cannot make junctions
// (it answers "Request not supported"): this makes `link` such a host link
// to `target`, by running the host's ln through Wine, which starts host
// programs too. Wine then lists the link as a reparse point, as Windows
// lists a junction. Fails when not running under Wine.
Result<void> make_wine_host_link(const std::wstring& link, const std::wstring& target);

// True when the program runs under Wine.
bool running_under_wine();

}  // namespace qb::test
