// PrintableText.h - a name or message as one line of text that a terminal shows as it is: every
// control byte (0x00 to 0x1F and 0x7F, and the C1 controls U+0080 to U+009F in UTF-8, which
// some terminals obey too) written as an escape, "\n", "\r", "\t" or "\xHH" for each of its
// bytes; every other byte, backslashes included (Windows' folder separator), unchanged. For
// texdump's lines and the message box's line on the standard error.
#pragma once

#include <string>

namespace OpenGLutils::Platform {
std::string PrintableText(const char* Text);
inline std::string PrintableText(const std::string& Text) { return PrintableText(Text.c_str()); }
}  // namespace OpenGLutils::Platform

using OpenGLutils::Platform::PrintableText;
