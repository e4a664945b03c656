// upload.cpp - UploadTexture: a pixel buffer becomes a new mipmapped texture object. The only
// OpenGL code of the module; everything else turns bytes into pixel buffers.
#include "OpenGLutils.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "Vcl.h"

namespace {

bool PowerOfTwo(unsigned N) { return N != 0 && (N & (N - 1)) == 0; }

// The power of two GLU rounds a side to: the nearer one, and the larger where the side lies
// between 2^k + 2^(k-1) and 2^(k+1) (5 -> 4, 6 -> 8, 480 -> 512).
unsigned NearestPower(unsigned N) {
  unsigned power = 1;
  for (; N != 1; N >>= 1, power *= 2)
    if (N == 3) return power * 4;
  return power;
}

// The level-0 size gluBuild2DMipmaps gives an image of Width x Height: both sides rounded as
// above, then both halved together until a proxy of level 1 at half that size is accepted (or,
// should not even 1 x 1 be, each side clamped to GL_MAX_TEXTURE_SIZE).
void GluLevelZeroSize(unsigned Width, unsigned Height, GLint InternalFormat, GLenum Format,
                      GLint& OutWidth, GLint& OutHeight) {
  GLint w = static_cast<GLint>(NearestPower(Width));
  GLint h = static_cast<GLint>(NearestPower(Height));
  for (;;) {
    const GLint w1 = w > 1 ? w / 2 : w;
    const GLint h1 = h > 1 ? h / 2 : h;
    glTexImage2D(GL_PROXY_TEXTURE_2D, 1, InternalFormat, w1, h1, 0, Format, GL_UNSIGNED_BYTE,
                 nullptr);
    GLint fits = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &fits);
    if (fits) break;
    if (w == 1 && h == 1) {
      GLint largest = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
      w = static_cast<GLint>(NearestPower(Width));
      h = static_cast<GLint>(NearestPower(Height));
      if (w > largest) w = largest;
      if (h > largest) h = largest;
      break;
    }
    w = w1;
    h = h1;
  }
  OutWidth = w;
  OutHeight = h;
}

// Where GLU itself gets the picture wrong, and how it is helped.
enum class GluRepair {
  None,
  // Its scaling filter, shrinking or stretching the width alone, leaves level 0's top row black
  // (5 x 4, 100 x 64, 1280 x 1024): level 0 is scaled with gluScaleImage instead.
  ScaleWidth,
  // Three channels: a level GLU makes itself (level 0 when it scales, level 1 when it does not)
  // goes to OpenGL with rows of 3 or 6 bytes but at the unpack alignment of 4, so that level
  // comes out sheared (1 x 5, 2 x 3; level 1 of 4 x 4). Given tightly packed rows at an
  // alignment of 1, GLU builds the same levels unsheared.
  PackRows,
};

GluRepair RepairFor(unsigned Width, unsigned Height, bool FourChannels, GLint LevelZeroWidth,
                    GLint LevelZeroHeight) {
  if (!PowerOfTwo(Width) && PowerOfTwo(Height)) return GluRepair::ScaleWidth;
  if (FourChannels) return GluRepair::None;
  const bool scaled = GLint(Width) != LevelZeroWidth || GLint(Height) != LevelZeroHeight;
  // The first level GLU makes itself: level 0 when it scales, else level 1.
  const GLint madeWidth = scaled ? LevelZeroWidth : (LevelZeroWidth > 1 ? LevelZeroWidth / 2 : 1);
  const GLint madeHeight = scaled ? LevelZeroHeight : (LevelZeroHeight > 1 ? LevelZeroHeight / 2 : 1);
  return madeHeight > 1 && (madeWidth * 3) % 4 != 0 ? GluRepair::PackRows : GluRepair::None;
}

// The caller's unpack (or pack) alignment for the length of one call, then put back.
class AlignmentOf {
 public:
  AlignmentOf(GLenum Name, GLint Value) : Name_(Name) {
    glGetIntegerv(Name_, &Saved_);
    glPixelStorei(Name_, Value);
  }
  ~AlignmentOf() { glPixelStorei(Name_, Saved_); }
  AlignmentOf(const AlignmentOf&) = delete;
  AlignmentOf& operator=(const AlignmentOf&) = delete;

 private:
  GLenum Name_;
  GLint Saved_ = 4;
};

uint64_t TightBytes(uint64_t Width, uint64_t Height, unsigned Channels) {
  return Width * Height * Channels;
}

// Room for tightly packed rows of Width x Height pixels; null when the module's bound or the
// heap says no, and the image then goes to GLU as it is.
std::unique_ptr<uint8_t[]> TightBuffer(uint64_t Width, uint64_t Height, unsigned Channels) {
  const uint64_t size = TightBytes(Width, Height, Channels);
  if (size > MaxImageBufferBytes) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// Builds the levels through GLU from a buffer laid out at the unpack alignment of 4, helping it
// where it goes wrong; every other image goes to gluBuild2DMipmaps as it is.
void BuildMipmaps(GLushort Width, GLushort Height, GLint InternalFormat, GLenum Format,
                  unsigned Channels, const void* Pixels) {
  if (Width == 0 || Height == 0) {  // GLU refuses these itself
    gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, Width, Height, Format, GL_UNSIGNED_BYTE, Pixels);
    return;
  }
  GLint levelWidth = 0;
  GLint levelHeight = 0;
  GluLevelZeroSize(Width, Height, InternalFormat, Format, levelWidth, levelHeight);
  const GluRepair repair = RepairFor(Width, Height, Channels == 4, levelWidth, levelHeight);
  std::unique_ptr<uint8_t[]> tight;
  GLint tightWidth = Width;
  GLint tightHeight = Height;
  // gluScaleImage works on 16-bit copies whose sizes it computes in a signed int: only an
  // input within the module's bound (as every reader's is) keeps those sizes in range.
  if (repair == GluRepair::ScaleWidth && TightBytes(Width, Height, Channels) <= MaxImageBufferBytes) {
    tight = TightBuffer(uint64_t(levelWidth), uint64_t(levelHeight), Channels);
    // gluScaleImage reads the rows at the unpack alignment (4, the buffer's) and writes them
    // at the pack alignment: 1, packed, like the rows of the other repair.
    AlignmentOf pack(GL_PACK_ALIGNMENT, 1);
    if (tight && gluScaleImage(Format, Width, Height, GL_UNSIGNED_BYTE, Pixels, levelWidth,
                               levelHeight, GL_UNSIGNED_BYTE, tight.get()) == 0) {
      tightWidth = levelWidth;
      tightHeight = levelHeight;
    } else {
      tight.reset();
    }
  } else if (repair == GluRepair::PackRows) {
    tight = TightBuffer(Width, Height, Channels);
    if (tight) {
      const size_t row = size_t(Width) * Channels;
      const size_t stride = (row + 3) & ~size_t(3);
      for (size_t r = 0; r < Height; ++r)
        std::memcpy(tight.get() + r * row, static_cast<const uint8_t*>(Pixels) + r * stride, row);
    }
  }
  if (!tight) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, Width, Height, Format, GL_UNSIGNED_BYTE, Pixels);
    return;
  }
  // Packed rows at an alignment of 1: GLU takes every level it makes, and OpenGL every level it
  // is given, at the right stride.
  AlignmentOf unpack(GL_UNPACK_ALIGNMENT, 1);
  gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, tightWidth, tightHeight, Format,
                    GL_UNSIGNED_BYTE, tight.get());
}

}  // namespace

GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels,
                     GLenum MagFilter, GLenum MinFilter) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Texture-unit state, not texture-object state: every upload sets it again for what follows.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  // GLU scales sides that are not powers of two; its status is not examined, so a failed build
  // leaves a named texture without image data. The buffer's rows are at the unpack alignment
  // of 4, GL's initial value, which nothing in the module changes for longer than one call.
  if (Format == GL_RGBA)
    BuildMipmaps(Width, Height, GL_RGBA, GL_RGBA, 4, Pixels);
  else
    BuildMipmaps(Width, Height, 3, GL_RGB, 3, Pixels);
  return name;
}
