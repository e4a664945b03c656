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
  const uint64_t W = Width, H = Height;
  const bool Rgba = Format == GL_RGBA || Format == GL_BGRA;
  // The unpack alignment stays 4: three-channel rows start at multiples of 4 bytes.
  const uint64_t Stride = Rgba ? W * 4 : (W * 3 + 3) & ~uint64_t(3);
  const uint64_t Row = W * (Rgba ? 4 : 3);
  const uint64_t Extent = (W == 0 || H == 0) ? 0 : (H - 1) * Stride + Row;

  const unsigned char* P = static_cast<const unsigned char*>(Pixels);
  if (Extent && !P) __builtin_trap();
  unsigned Sum = 0;
  bool Opaque = Rgba;
  for (uint64_t Y = 0; Y < H && Extent; ++Y) {
    const unsigned char* R = P + Y * Stride;
    for (uint64_t I = 0; I < Row; ++I) Sum += R[I];
    if (Rgba)
      for (uint64_t X = 0; X < W; ++X) Opaque = Opaque && R[X * 4 + 3] == 0xFF;
  }
  Sink = Sum;
  // A branch on the bytes read (a conditional store cannot become a conditional move), so that
  // memcheck reports pixels that were never written.
  if (Sum == 0x5EED5EEDu) Seen = 1;

  ++Uploads;
  Last.Width = Width;
  Last.Height = Height;
  Last.Format = Format;
  Last.Extent = Extent;
  Last.OpaqueAlpha = Opaque;
  return LastTextureName = static_cast<GLuint>(Uploads);
}

const UploadProbe CheckedUploadProbe = {
    [] { return Uploads; },
    [] { return LastTextureName; },
    [] { return Last; },
};
