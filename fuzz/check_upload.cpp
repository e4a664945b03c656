// check_upload.cpp - UploadTexture for the fuzz build and the regression replay: no GL, but
// every byte that the real upload would hand to GLU is read, so that a buffer shorter than its
// declared extent shows up under AddressSanitizer (and bytes never written under memcheck), and
// each call is counted for the harness.
#include <cstdint>

#include "OpenGLutils.h"
#include "harness.h"

namespace {
int Uploads = 0;
GLuint LastTextureName = 0;
UploadRecord Last;
volatile unsigned Sink;  // keeps the reads from being optimised away
volatile unsigned Seen;
}  // namespace

GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels, GLenum,
                     GLenum) {
  const uint64_t w = Width, h = Height;
  const bool rgba = Format == GL_RGBA || Format == GL_BGRA;
  // The unpack alignment stays 4: three-channel rows start at multiples of 4 bytes.
  const uint64_t stride = rgba ? w * 4 : (w * 3 + 3) & ~uint64_t(3);
  const uint64_t row = w * (rgba ? 4 : 3);
  const uint64_t extent = (w == 0 || h == 0) ? 0 : (h - 1) * stride + row;

  const unsigned char* p = static_cast<const unsigned char*>(Pixels);
  if (extent && !p) __builtin_trap();
  unsigned sum = 0;
  bool opaque = rgba;
  for (uint64_t y = 0; y < h && extent; ++y) {
    const unsigned char* r = p + y * stride;
    for (uint64_t i = 0; i < row; ++i) sum += r[i];
    if (rgba)
      for (uint64_t x = 0; x < w; ++x) opaque = opaque && r[x * 4 + 3] == 0xFF;
  }
  Sink = sum;
  // A branch on the bytes read (a conditional store cannot become a conditional move), so that
  // memcheck reports pixels that were never written.
  if (sum == 0x5EED5EEDu) Seen = 1;

  ++Uploads;
  Last.Width = Width;
  Last.Height = Height;
  Last.Format = Format;
  Last.Extent = extent;
  Last.OpaqueAlpha = opaque;
  return LastTextureName = static_cast<GLuint>(Uploads);
}

const UploadProbe CheckedUploadProbe = {
    [] { return Uploads; },
    [] { return LastTextureName; },
    [] { return Last; },
};
