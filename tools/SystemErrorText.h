// SystemErrorText.h - Windows' own words for one of its error codes (FormatMessageA), without
// the closing full stop and line end; "error N" where it has none.
#pragma once

#include "Platform.h"

#include <string>

std::string SystemErrorText(DWORD Error);
