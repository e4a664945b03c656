// ReaderMessages.h - the readers' one way to report a failure they detect: one message box, no
// owner, MB_OK (messages.cpp).
#pragma once

#include <string>

void ShowBox(const std::string& Text, const char* Caption);
