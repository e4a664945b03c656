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
#include "Limits.h"
#include "Mipmaps.h"

namespace {

using OpenGLutils::Detail::BuildPowerOfTwoMipmaps;
using OpenGLutils::Detail::BuildPowerOfTwoMipmapsInPlace;
using OpenGLutils::Limits::MaxImageBufferBytes;
using OpenGLutils::Limits::MaxLargeImageBufferBytes;

bool PowerOfTwo(unsigned N) { return N != 0 && (N & (N - 1)) == 0; }

// The power of two GLU rounds a side to: the nearer one, and the larger where the side lies
// between 2^k + 2^(k-1) and 2^(k+1) (5 -> 4, 6 -> 8, 480 -> 512).
unsigned NearestPower(unsigned N) {
  unsigned Power = 1;
  for (; N != 1; N >>= 1, Power *= 2)
    if (N == 3) return Power * 4;
  return Power;
}

// The level-0 size gluBuild2DMipmaps gives an image of Width x Height: both sides rounded as
// above, then both halved together until a proxy of level 1 at half that size is accepted (or,
// should not even 1 x 1 be, each side clamped to GL_MAX_TEXTURE_SIZE). GLES has no proxies: a
// level 1 is taken there when neither side passes half the largest texture size, which is the
// bound desktop Mesa's proxies apply (beside the memory they would need).
void GluLevelZeroSize(const OpenGLutils::Gl::Context& Current, unsigned Width, unsigned Height,
                      GLint InternalFormat, GLenum Format, GLint& OutWidth, GLint& OutHeight) {
  GLint W = static_cast<GLint>(NearestPower(Width));
  GLint H = static_cast<GLint>(NearestPower(Height));
  for (;;) {
    const GLint W1 = W > 1 ? W / 2 : W;
    const GLint H1 = H > 1 ? H / 2 : H;
    GLint Fits = 0;
    if (Current.Desktop()) {
      glTexImage2D(GL_PROXY_TEXTURE_2D, 1, InternalFormat, W1, H1, 0, Format, GL_UNSIGNED_BYTE,
                   nullptr);
      glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &Fits);
    } else {
      Fits = W1 <= Current.MaxTextureSize / 2 && H1 <= Current.MaxTextureSize / 2;
    }
    if (Fits) break;
    if (W == 1 && H == 1) {
      const GLint Largest = Current.MaxTextureSize;
      W = static_cast<GLint>(NearestPower(Width));
      H = static_cast<GLint>(NearestPower(Height));
      if (W > Largest) W = Largest;
      if (H > Largest) H = Largest;
      break;
    }
    W = W1;
    H = H1;
  }
  OutWidth = W;
  OutHeight = H;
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
  const bool Scaled = GLint(Width) != LevelZeroWidth || GLint(Height) != LevelZeroHeight;
  // The first level GLU makes itself: level 0 when it scales, else level 1.
  const GLint MadeWidth = Scaled ? LevelZeroWidth : (LevelZeroWidth > 1 ? LevelZeroWidth / 2 : 1);
  const GLint MadeHeight =
      Scaled ? LevelZeroHeight : (LevelZeroHeight > 1 ? LevelZeroHeight / 2 : 1);
  return MadeHeight > 1 && (MadeWidth * 3) % 4 != 0 ? GluRepair::PackRows : GluRepair::None;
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
  const bool Scaled = GLint(Width) != LevelZeroWidth || GLint(Height) != LevelZeroHeight;
  return Scaled && Width % unsigned(LevelZeroWidth) == 0;
}

// The largest repacked copy: a copy of a pixel buffer, which a reader holds already, and for a
// JPEG whose data justifies it that may reach MaxLargeImageBufferBytes (Limits.h).
constexpr uint64_t MaxTightBytes = MaxLargeImageBufferBytes + SlackBytes;

// Room for tightly packed rows of Width x Height pixels and Slack bytes after them; null when
// that bound or the heap says no.
std::unique_ptr<uint8_t[]> TightBuffer(uint64_t Width, uint64_t Height, unsigned Channels,
                                       unsigned Slack = 0) {
  const uint64_t Size = TightBytes(Width, Height, Channels) + Slack;
  if (Size > MaxTightBytes) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[Size]);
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
  const bool Es = Current.Kind == OpenGLutils::Gl::Profile::Es;
  const GLint Internal = InternalFormat;
  const size_t Row = size_t(Width) * Channels;
  const size_t Stride = (Row + 3) & ~size_t(3);
  const size_t Bytes = (size_t(Height) - 1) * Stride + Row;
  std::unique_ptr<uint8_t[]> Reordered;
  if (Es && (Format == GL_BGR || Format == GL_BGRA)) {
    // Zero padding: GLU's filters read past a row (with weight 0).
    Reordered.reset(new (std::nothrow) uint8_t[Bytes]());
    if (!Reordered) return false;
    for (size_t R = 0; R < Height; ++R) {
      const uint8_t* From = Pixels + R * Stride;
      uint8_t* To = Reordered.get() + R * Stride;
      for (size_t X = 0; X < Row; X += Channels) {
        To[X] = From[X + 2];
        To[X + 1] = From[X + 1];
        To[X + 2] = From[X];
        if (Channels == 4) To[X + 3] = From[X + 3];
      }
    }
    Pixels = Reordered.get();
    Format = Channels == 4 ? GL_RGBA : GL_RGB;
  }
  MipmapFilterDuringBuild Filter;
  GLint LevelWidth = 0;
  GLint LevelHeight = 0;
  GluLevelZeroSize(Current, Width, Height, Internal, Format, LevelWidth, LevelHeight);
  if (GLint(Width) == LevelWidth && GLint(Height) == LevelHeight)  // both powers of two
    return BuildPowerOfTwoMipmaps(LevelWidth, LevelHeight, Internal, Format, Channels, Pixels,
                                  Stride);
  std::unique_ptr<uint8_t[]> Level(
      new (std::nothrow) uint8_t[size_t(LevelWidth) * size_t(LevelHeight) * Channels]);
  if (!Level) return false;
  OpenGLutils::Gl::GluSource Source{Pixels, Bytes, int(Width), int(Height), Stride, int(Channels)};
  const GluRepair Repair = RepairFor(Width, Height, Channels == 4, LevelWidth, LevelHeight);
  if (Repair == GluRepair::ScaleWidth &&
      TightBytes(Width, Height, Channels) <= MaxImageBufferBytes) {
    if (!OpenGLutils::Gl::GluScaleImage(Source, LevelWidth, LevelHeight, Level.get())) return false;
  } else {
    OpenGLutils::Gl::GluBuildScale(Source, LevelWidth, LevelHeight, Level.get());
  }
  BuildPowerOfTwoMipmapsInPlace(LevelWidth, LevelHeight, Internal, Format, Channels, Level.get());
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
  MipmapFilterDuringBuild Filter;
  GLint LevelWidth = 0;
  GLint LevelHeight = 0;
  GluLevelZeroSize(Current, Width, Height, InternalFormat, Format, LevelWidth, LevelHeight);
  if (PowerOfTwo(Width) && PowerOfTwo(Height) && GLint(Width) == LevelWidth &&
      GLint(Height) == LevelHeight) {
    const size_t Stride = (size_t(Width) * Channels + 3) & ~size_t(3);
    return BuildPowerOfTwoMipmaps(Width, Height, InternalFormat, Format, Channels,
                                  static_cast<const uint8_t*>(Pixels), Stride)
               ? 0
               : GLU_OUT_OF_MEMORY;
  }
  const GluRepair Repair = RepairFor(Width, Height, Channels == 4, LevelWidth, LevelHeight);
  std::unique_ptr<uint8_t[]> Tight;
  // gluScaleImage works on 16-bit copies whose sizes it computes in a signed int: only an
  // input within the module's bound (as every reader's is) keeps those sizes in range.
  if (Repair == GluRepair::ScaleWidth &&
      TightBytes(Width, Height, Channels) <= MaxImageBufferBytes) {
    Tight = TightBuffer(uint64_t(LevelWidth), uint64_t(LevelHeight), Channels);
    if (!Tight &&
        TightBytes(uint64_t(LevelWidth), uint64_t(LevelHeight), Channels) <= MaxTightBytes)
      return GLU_OUT_OF_MEMORY;
    if (Tight) {
      GLint Scaled = 0;
      {
        // gluScaleImage reads the rows at the unpack alignment (4, the buffer's) and writes them
        // at the pack alignment: 1, packed.
        AlignmentOf Pack(GL_PACK_ALIGNMENT, 1);
        Scaled = gluScaleImage(Format, Width, Height, GL_UNSIGNED_BYTE, Pixels, LevelWidth,
                               LevelHeight, GL_UNSIGNED_BYTE, Tight.get());
      }
      if (Scaled != 0) return Scaled;
      // GLU would build the levels below this level 0 as they are: the module's own build
      // makes them.
      return BuildPowerOfTwoMipmaps(LevelWidth, LevelHeight, InternalFormat, Format, Channels,
                                    Tight.get(), size_t(LevelWidth) * Channels)
                 ? 0
                 : GLU_OUT_OF_MEMORY;
    }
  }
  // GLU would need the rows packed (PackRows) or slack after them (it reads past each row's
  // end), or the picture is beyond MaxImageBufferBytes: GLU's filters' copies give the same
  // levels from the buffer itself, without a packed copy and with each level made over the one
  // above (at 16384 x 12288 the upload needs 2.3 GiB beside the buffer instead of 3.3, at
  // 16383 x 16383 2.3 instead of 2.6).
  if (Repair == GluRepair::PackRows || GluReadsPastRows(Width, Height, LevelWidth, LevelHeight) ||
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
  GLint Width = 0;
  GLint Height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &Height);
  if (Width <= 0 || Height <= 0) return false;
  for (GLint Level = 1; Width > 1 || Height > 1; ++Level) {
    Width = Width > 1 ? Width / 2 : 1;
    Height = Height > 1 ? Height / 2 : 1;
    GLint Got = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, Level, GL_TEXTURE_WIDTH, &Got);
    if (Got != Width) return false;
  }
  return true;
}

}  // namespace

GLuint UploadTexture(GLushort Width, GLushort Height, GLushort Format, const void* Pixels,
                     GLenum MagFilter, GLenum MinFilter) {
  using OpenGLutils::Gl::Profile;
  // Without a current context every GL call does nothing and every query leaves its result as
  // it was: there is no texture to make.
  const OpenGLutils::Gl::Context Current = OpenGLutils::Gl::ProbeContext();
  if (Current.Kind == Profile::None) return 0;
  // The module's buffers have one layout: GLU and GL see exactly that for the whole upload,
  // whatever pixel-store state the host has set, and the host gets its own back on return.
  OpenGLutils::Gl::PixelStoreGuard PixelStore(Current);
  GLint Previous = 0;  // put back should the build fail
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Previous);
  const bool FourChannels = Format == GL_RGBA || Format == GL_BGRA;
  if (Current.Kind != Profile::Compatibility) {
    // No GLU and no texture environment here. The host's pending errors are set aside so that
    // the module's own tell whether GL took every level.
    OpenGLutils::Gl::ErrorScope Errors(Current);
    GLuint Name = 0;
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
    if (Width == 0 || Height == 0) return Name;
    const GLenum Uploaded = FourChannels ? Format : (Format == GL_BGR ? GL_BGR : GL_RGB);
    const GLint Internal = Current.SizedFormats() ? (FourChannels ? GL_RGBA8 : GL_RGB8)
                                                  : (FourChannels ? GL_RGBA : GL_RGB);
    const bool Built =
        BuildWithGluFilters(Current, Width, Height, Internal, Uploaded, FourChannels ? 4 : 3,
                            static_cast<const uint8_t*>(Pixels));
    if (Errors.TakeOwnErrors() != GL_NO_ERROR || !Built) {
      glDeleteTextures(1, &Name);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Previous));
      return 0;
    }
    return Name;
  }
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  // Texture-unit state, not texture-object state: every upload sets it again for what follows.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
  // GLU scales sides that are not powers of two. The buffer's rows are at the unpack alignment
  // of 4, GL's initial value, which the guard above holds for the whole upload. GL_BGR and
  // GL_BGRA name the stored order of the bytes: GL and GLU (scaling and filtering each channel
  // on its own) take them as they are, giving the same texels as R, G, B rows.
  const GLint Status =
      FourChannels
          ? BuildMipmaps(Current, Width, Height, GL_RGBA, Format, 4, Pixels)
          : BuildMipmaps(Current, Width, Height, 3, Format == GL_BGR ? GL_BGR : GL_RGB, 3, Pixels);
  // An empty image makes a texture without levels, which GLU refuses to build: that is its
  // texture, not a failure.
  if (Width == 0 || Height == 0) return Name;
  if (Status != 0 || !LevelsComplete()) {
    glDeleteTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Previous));
    return 0;
  }
  return Name;
}
