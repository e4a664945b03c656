// messages.cpp - ShowBox for the readers (ReaderMessages.h).
#include "ReaderMessages.h"

#include "Win32.h"

void ShowBox(const std::string& Text, const char* Caption) { MessageBoxA(nullptr, Text.c_str(), Caption, MB_OK); }
