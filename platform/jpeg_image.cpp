// jpeg_image.cpp - the JPEG image component over libjpeg and the 32-bit bitmap it draws into.
#include "Vcl.h"

namespace {
// Colour images are quantised to 236 colours when the screen had 8 bits or less at start-up.
bool QuantiseColourByDefault = false;
}  // namespace

void InitJPEGDefaults(int ScreenBitsPerPixel) { QuantiseColourByDefault = ScreenBitsPerPixel <= 8; }
