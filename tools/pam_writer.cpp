// pam_writer.cpp - Netpbm's PAM (P7): a text header, then the samples as they are.
#include <string>

#include "Writers.h"

bool WritePam(const Picture& Image, const ByteSink& Sink) {
  std::string Header = "P7\nWIDTH " + std::to_string(Image.Width) + "\nHEIGHT " +
                       std::to_string(Image.Height) + "\nDEPTH " + std::to_string(Image.Channels) +
                       "\nMAXVAL 255\nTUPLTYPE " + (Image.Channels == 4 ? "RGB_ALPHA" : "RGB") +
                       "\nENDHDR\n";
  if (!Sink(reinterpret_cast<const uint8_t*>(Header.data()), Header.size())) return false;
  for (int Y = 0; Y < Image.Height; ++Y)
    if (!Sink(Image.Row(Y), Image.RowBytes())) return false;
  return true;
}
