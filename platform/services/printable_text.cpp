// printable_text.cpp - PrintableText (PrintableText.h).
#include "PrintableText.h"

namespace OpenGLutils::Platform {

// Works on bytes, not characters, so UTF-8 text passes through unchanged; a null Text gives an
// empty string.
std::string PrintableText(const char* Text) {
  static const char Hex[] = "0123456789abcdef";
  std::string Out;
  auto Escape = [&](unsigned char Byte) {
    // Two hex digits, high half first: 0x1B becomes \x1b.
    Out += "\\x";
    Out += Hex[Byte >> 4];
    Out += Hex[Byte & 15];
  };
  for (const unsigned char* P = reinterpret_cast<const unsigned char*>(Text ? Text : ""); *P; ++P) {
    unsigned char C = *P;
    if (C == '\n') {
      Out += "\\n";
    } else if (C == '\r') {
      Out += "\\r";
    } else if (C == '\t') {
      Out += "\\t";
    } else if (C < 0x20 || C == 0x7F) {
      Escape(C);
    } else if (C == 0xC2 && P[1] >= 0x80 && P[1] <= 0x9F) {
      // C2 80 to C2 9F is UTF-8 for the control characters U+0080 to U+009F. Both bytes are
      // escaped, and ++P consumes the second.
      Escape(C);
      Escape(*++P);
    } else {
      Out += static_cast<char>(C);
    }
  }
  return Out;
}

}  // namespace OpenGLutils::Platform
