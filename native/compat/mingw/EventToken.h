// WebView2.h includes this header with the capitals of the Windows SDK;
// MinGW-w64 ships it in lower case only, which a case-sensitive file
// system does not find.
#pragma once
#include <eventtoken.h>
