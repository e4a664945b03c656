// upload.cpp - UploadTexture: a pixel buffer becomes a new mipmapped texture object, through GLU
// in compatibility contexts and through the module's own GLU filters in core and GLES ones, the
// same levels either way.
#include "OpenGLutils.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "GLContext.h"
#include "GluScale.h"
#include "Mipmaps.h"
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
// should not even 1 x 1 be, each side clamped to GL_MAX_TEXTURE_SIZE). GLES has no proxies: a
// level 1 is taken there when neither side passes half the largest texture size, which is the
// bound desktop Mesa's proxies apply (beside the memory they would need).
void GluLevelZeroSize(const OpenGLutils::Gl::Context& Current, unsigned Width, unsigned Height,
                      GLint InternalFormat, GLenum Format, GLint& OutWidth, GLint& OutHeight) {
  GLint w = static_cast<GLint>(NearestPower(Width));
  GLint h = static_cast<GLint>(NearestPower(Height));
  for (;;) {
    const GLint w1 = w > 1 ? w / 2 : w;
    const GLint h1 = h > 1 ? h / 2 : h;
    GLint fits = 0;
    if (Current.Desktop()) {
      glTexImage2D(GL_PROXY_TEXTURE_2D, 1, InternalFormat, w1, h1, 0, Format, GL_UNSIGNED_BYTE,
                   nullptr);
      glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &fits);
    } else {
      fits = w1 <= Current.MaxTextureSize / 2 && h1 <= Current.MaxTextureSize / 2;
    }
    if (fits) break;
    if (w == 1 && h == 1) {
      const GLint largest = Current.MaxTextureSize;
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
  const GLint madeHeight =
      scaled ? LevelZeroHeight : (LevelZeroHeight > 1 ? LevelZeroHeight / 2 : 1);
  return madeHeight > 1 && (madeWidth * 3) % 4 != 0 ? GluRepair::PackRows : GluRepair::None;
}

// An unpack (or pack) alignment for the length of one call, then the one before put back.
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

// GLU's box filter reads, for the last column of each row it makes, the pixel just past the
// source row too, weighted 0: it does so where the width ratio is a whole number (a width that
// stays, 1 x 5, 2 x 3, 4 x 5, 8 x 9, or one halved while the height is not). Within the buffer
// that is the next row's first bytes; after the last row it is past the buffer's end. The
// weight is exactly 0 (the ratio is a power-of-two fraction, so GLU's float sums are exact), so
// what those bytes hold never reaches a texel: given SlackBytes more of the module's own after
// the rows, GLU builds the same levels without reading outside them.
constexpr unsigned SlackBytes = 4;

bool GluReadsPastRows(unsigned Width, unsigned Height, GLint LevelZeroWidth,
                      GLint LevelZeroHeight) {
  const bool scaled = GLint(Width) != LevelZeroWidth || GLint(Height) != LevelZeroHeight;
  return scaled && Width % unsigned(LevelZeroWidth) == 0;
}

// The largest repacked copy: a copy of a pixel buffer, which a reader holds already, and for a
// JPEG whose data justifies it that may reach MaxLargeImageBufferBytes (Vcl.h).
constexpr uint64_t MaxTightBytes = MaxLargeImageBufferBytes + SlackBytes;

// Room for tightly packed rows of Width x Height pixels and Slack bytes after them; null when
// that bound or the heap says no.
std::unique_ptr<uint8_t[]> TightBuffer(uint64_t Width, uint64_t Height, unsigned Channels,
                                       unsigned Slack = 0) {
  const uint64_t size = TightBytes(Width, Height, Channels) + Slack;
  if (size > MaxTightBytes) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

// A minification filter that uses mipmaps for the length of one build, then the texture's own
// put back. Mesa sizes a texture's storage by that filter when level 0 arrives: with a filter
// without mipmaps it allocates level 0 alone, then the whole chain again when level 1 comes, and
// copies level 0 over; with a mipmap filter it allocates the chain once.
class MipmapFilterDuringBuild {
 public:
  MipmapFilterDuringBuild() {
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &Saved_);
    Changed_ = Saved_ == GL_NEAREST || Saved_ == GL_LINEAR;
    if (Changed_) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
  }
  ~MipmapFilterDuringBuild() {
    if (Changed_) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Saved_);
  }
  MipmapFilterDuringBuild(const MipmapFilterDuringBuild&) = delete;
  MipmapFilterDuringBuild& operator=(const MipmapFilterDuringBuild&) = delete;

 private:
  GLint Saved_ = GL_NEAREST_MIPMAP_LINEAR;
  bool Changed_ = false;
};

// The levels gluBuild2DMipmaps gives the buffer (helped as BuildMipmaps below helps it), made by
// the module's own copies of GLU's filters (GluScale.h) and halving (Mipmaps.h), with no GLU
// call: the same level-0 size, gluScaleImage's filter where the width alone is scaled (within
// MaxImageBufferBytes), gluBuild2DMipmaps' filter for every other scaled shape. The filters read
// the buffer's rows in place, so no packed copy is made; where GLU reads past a row, the read
// has weight 0, and past the buffer it reads 0. Core profiles and GLES take no GLU at all;
// compatibility contexts come here for the shapes GLU would need a packed copy for. GLES takes
// no GL_BGR or GL_BGRA, so there those bytes are put in R, G, B order first. Returns false when
// a buffer could not be had.
bool BuildWithGluFilters(const OpenGLutils::Gl::Context& Current, unsigned Width, unsigned Height,
                         GLint InternalFormat, GLenum Format, unsigned Channels,
                         const uint8_t* Pixels) {
  const bool es = Current.Kind == OpenGLutils::Gl::Profile::Es;
  const GLint internal = InternalFormat;
  const size_t row = size_t(Width) * Channels;
  const size_t stride = (row + 3) & ~size_t(3);
  const size_t bytes = (size_t(Height) - 1) * stride + row;
  std::unique_ptr<uint8_t[]> reordered;
  if (es && (Format == GL_BGR || Format == GL_BGRA)) {
    // Zero padding: GLU's filters read past a row (with weight 0).
    reordered.reset(new (std::nothrow) uint8_t[bytes]());
    if (!reordered) return false;
    for (size_t r = 0; r < Height; ++r) {
      const uint8_t* from = Pixels + r * stride;
      uint8_t* to = reordered.get() + r * stride;
      for (size_t x = 0; x < row; x += Channels) {
        to[x] = from[x + 2];
        to[x + 1] = from[x + 1];
        to[x + 2] = from[x];
        if (Channels == 4) to[x + 3] = from[x + 3];
      }
    }
    Pixels = reordered.get();
    Format = Channels == 4 ? GL_RGBA : GL_RGB;
  }
  MipmapFilterDuringBuild filter;
  GLint levelWidth = 0;
  GLint levelHeight = 0;
  GluLevelZeroSize(Current, Width, Height, internal, Format, levelWidth, levelHeight);
  if (GLint(Width) == levelWidth && GLint(Height) == levelHeight)  // both powers of two
    return BuildPowerOfTwoMipmaps(levelWidth, levelHeight, internal, Format, Channels, Pixels,
                                  stride);
  std::unique_ptr<uint8_t[]> level(
      new (std::nothrow) uint8_t[size_t(levelWidth) * size_t(levelHeight) * Channels]);
  if (!level) return false;
  OpenGLutils::Gl::GluSource source{Pixels, bytes, int(Width), int(Height), stride, int(Channels)};
  const GluRepair repair = RepairFor(Width, Height, Channels == 4, levelWidth, levelHeight);
  if (repair == GluRepair::ScaleWidth &&
      TightBytes(Width, Height, Channels) <= MaxImageBufferBytes) {
    if (!OpenGLutils::Gl::GluScaleImage(source, levelWidth, levelHeight, level.get())) return false;
  } else {
    OpenGLutils::Gl::GluBuildScale(source, levelWidth, levelHeight, level.get());
  }
  BuildPowerOfTwoMipmapsInPlace(levelWidth, levelHeight, internal, Format, Channels, level.get());
  return true;
}

// Builds the levels from a buffer laid out at the unpack alignment of 4. A level 0 whose sides
// are powers of two that GLU keeps as they are (straight from the buffer, or after the width
// repair's gluScaleImage) gets the module's own build, the same levels byte for byte; every
// other image goes to GLU, helped where it goes wrong. Returns 0 when the levels were built,
// GLU's status or gluScaleImage's when that fails, or GLU_OUT_OF_MEMORY when a buffer the build
// needs cannot be had.
GLint BuildMipmaps(const OpenGLutils::Gl::Context& Current, GLushort Width, GLushort Height,
                   GLint InternalFormat, GLenum Format, unsigned Channels, const void* Pixels) {
  if (Width == 0 || Height == 0)  // GLU refuses these itself
    return gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, Width, Height, Format, GL_UNSIGNED_BYTE,
                             Pixels);
  MipmapFilterDuringBuild filter;
  GLint levelWidth = 0;
  GLint levelHeight = 0;
  GluLevelZeroSize(Current, Width, Height, InternalFormat, Format, levelWidth, levelHeight);
  if (PowerOfTwo(Width) && PowerOfTwo(Height) && GLint(Width) == levelWidth &&
      GLint(Height) == levelHeight) {
    const size_t stride = (size_t(Width) * Channels + 3) & ~size_t(3);
    return BuildPowerOfTwoMipmaps(Width, Height, InternalFormat, Format, Channels,
                                  static_cast<const uint8_t*>(Pixels), stride)
               ? 0
               : GLU_OUT_OF_MEMORY;
  }
  const GluRepair repair = RepairFor(Width, Height, Channels == 4, levelWidth, levelHeight);
  std::unique_ptr<uint8_t[]> tight;
  // gluScaleImage works on 16-bit copies whose sizes it computes in a signed int: only an
  // input within the module's bound (as every reader's is) keeps those sizes in range.
  if (repair == GluRepair::ScaleWidth &&
      TightBytes(Width, Height, Channels) <= MaxImageBufferBytes) {
    tight = TightBuffer(uint64_t(levelWidth), uint64_t(levelHeight), Channels);
    if (!tight &&
        TightBytes(uint64_t(levelWidth), uint64_t(levelHeight), Channels) <= MaxTightBytes)
      return GLU_OUT_OF_MEMORY;
    if (tight) {
      GLint scaled = 0;
      {
        // gluScaleImage reads the rows at the unpack alignment (4, the buffer's) and writes them
        // at the pack alignment: 1, packed.
        AlignmentOf pack(GL_PACK_ALIGNMENT, 1);
        scaled = gluScaleImage(Format, Width, Height, GL_UNSIGNED_BYTE, Pixels, levelWidth,
                               levelHeight, GL_UNSIGNED_BYTE, tight.get());
      }
      if (scaled != 0) return scaled;
      // GLU would build the levels below this level 0 as they are: the module's own build
      // makes them.
      return BuildPowerOfTwoMipmaps(levelWidth, levelHeight, InternalFormat, Format, Channels,
                                    tight.get(), size_t(levelWidth) * Channels)
                 ? 0
                 : GLU_OUT_OF_MEMORY;
    }
  }
  // GLU would need the rows packed (PackRows) or slack after them (it reads past each row's
  // end), or the picture is beyond MaxImageBufferBytes: GLU's filters' copies give the same
  // levels from the buffer itself, without a packed copy and with each level made over the one
  // above (at 16384 x 12288 the upload needs 2.3 GiB beside the buffer instead of 3.3, at
  // 16383 x 16383 2.3 instead of 2.6).
  if (repair == GluRepair::PackRows || GluReadsPastRows(Width, Height, levelWidth, levelHeight) ||
      TightBytes(Width, Height, Channels) > MaxImageBufferBytes)
    return BuildWithGluFilters(Current, Width, Height, InternalFormat, Format, Channels,
                               static_cast<const uint8_t*>(Pixels))
               ? 0
               : GLU_OUT_OF_MEMORY;
  return gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, Width, Height, Format, GL_UNSIGNED_BYTE,
                           Pixels);
}

// Whether every level of the bound texture is there at its size, level 0 down to 1 x 1: OpenGL
// leaves out a level it has no memory for (GL_OUT_OF_MEMORY) while GLU goes on and reports
// success. Read from the texture's own state, so the host's pending GL errors stay pending.
bool LevelsComplete() {
  GLint width = 0;
  GLint height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  if (width <= 0 || height <= 0) return false;
  for (GLint level = 1; width > 1 || height > 1; ++level) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    GLint got = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &got);
    if (got != width) return false;
  }
  return true;
}

}  // namespace

GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels,
                     GLenum MagFilter, GLenum MinFilter) {
  using OpenGLutils::Gl::Profile;
  // Without a current context every GL call does nothing and every query leaves its result as
  // it was: there is no texture to make.
  const OpenGLutils::Gl::Context current = OpenGLutils::Gl::ProbeContext();
  if (current.Kind == Profile::None) return 0;
  // The module's buffers have one layout: GLU and GL see exactly that for the whole upload,
  // whatever pixel-store state the host has set, and the host gets its own back on return.
  OpenGLutils::Gl::PixelStoreGuard pixelStore(current);
  GLint previous = 0;  // put back should the build fail
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  const bool fourChannels = Format == GL_RGBA || Format == GL_BGRA;
  if (current.Kind != Profile::Compatibility) {
    // No GLU and no texture environment here. The host's pending errors are set aside so that
    // the module's own tell whether GL took every level.
    OpenGLutils::Gl::ErrorScope errors(current);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
    if (Width == 0 || Height == 0) return name;
    const GLenum format = fourChannels ? Format : (Format == GL_BGR ? GL_BGR : GL_RGB);
    const GLint internal = current.SizedFormats() ? (fourChannels ? GL_RGBA8 : GL_RGB8)
                                                  : (fourChannels ? GL_RGBA : GL_RGB);
    const bool built =
        BuildWithGluFilters(current, Width, Height, internal, format, fourChannels ? 4 : 3,
                            static_cast<const uint8_t*>(Pixels));
    if (errors.TakeOwnErrors() != GL_NO_ERROR || !built) {
      glDeleteTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
      return 0;
    }
    return name;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Texture-unit state, not texture-object state: every upload sets it again for what follows.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  // GLU scales sides that are not powers of two. The buffer's rows are at the unpack alignment
  // of 4, GL's initial value, which the guard above holds for the whole upload. GL_BGR and
  // GL_BGRA name the stored order of the bytes: GL and GLU (scaling and filtering each channel
  // on its own) take them as they are, giving the same texels as R, G, B rows.
  const GLint status =
      fourChannels
          ? BuildMipmaps(current, Width, Height, GL_RGBA, Format, 4, Pixels)
          : BuildMipmaps(current, Width, Height, 3, Format == GL_BGR ? GL_BGR : GL_RGB, 3, Pixels);
  // An empty image makes a texture without levels, which GLU refuses to build: that is its
  // texture, not a failure.
  if (Width == 0 || Height == 0) return name;
  if (status != 0 || !LevelsComplete()) {
    glDeleteTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return 0;
  }
  return name;
}
