// printable_text.cpp - PrintableText (PrintableText.h).
#include "PrintableText.h"

namespace OpenGLutils::Platform {

std::string PrintableText(const char* Text) {
  static const char Hex[] = "0123456789abcdef";
  std::string out;
  auto escape = [&](unsigned char c) {
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 15];
  };
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(Text ? Text : ""); *p; ++p) {
    unsigned char c = *p;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      escape(c);
    } else if (c == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {
      escape(c);
      escape(*++p);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace OpenGLutils::Platform
