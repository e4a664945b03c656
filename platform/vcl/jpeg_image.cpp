// jpeg_image.cpp - the JPEG reader's default pixel format (Vcl.h), chosen at start-up from the
// screen's depth.
#include <atomic>

#include "Vcl.h"

namespace {

// Colour images are quantised to 236 colours when the screen had 8 bits or less at start-up.
// Atomic: loads may start on several threads while a tool or test sets it.
std::atomic<TJPEGPixelFormat> DefaultPixelFormat{jf24Bit};

}  // namespace

void InitJPEGDefaults(int ScreenBitsPerPixel) {
  DefaultPixelFormat = ScreenBitsPerPixel <= 8 ? jf8Bit : jf24Bit;
}

namespace OpenGLutils::Vcl {

TJPEGPixelFormat DefaultJPEGPixelFormat() { return DefaultPixelFormat.load(); }

}  // namespace OpenGLutils::Vcl
