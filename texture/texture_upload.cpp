// texture_upload.cpp - UploadImage: a decoded picture as a complete 2D texture in whatever kind
// of context is current (compatibility, core, GLES 2.0 or 3.x): the formats the context takes,
// the size it takes, every level built, the host's state and errors as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "GLContext.h"
#include "GluScale.h"
#include "OpenGLutils/Texture.h"

// Names above OpenGL 1.1 that Windows' gl.h lacks.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_SRGB8
#define GL_SRGB 0x8C40
#define GL_SRGB8 0x8C41
#define GL_SRGB_ALPHA 0x8C42
#define GL_SRGB8_ALPHA8 0x8C43
#endif
#ifndef GL_R8
#define GL_RED 0x1903
#define GL_RG 0x8227
#define GL_R8 0x8229
#define GL_RG8 0x822B
#endif
#ifndef GL_TEXTURE_SWIZZLE_R
#define GL_TEXTURE_SWIZZLE_R 0x8E42
#define GL_TEXTURE_SWIZZLE_G 0x8E43
#define GL_TEXTURE_SWIZZLE_B 0x8E44
#define GL_TEXTURE_SWIZZLE_A 0x8E45
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace OpenGLutils {

namespace {

using Gl::Context;
using Gl::Profile;

unsigned NearestPower(unsigned N) {  // as GLU rounds a side: 5 -> 4, 6 -> 8, 480 -> 512
  unsigned Power = 1;
  for (; N > 1; N >>= 1, Power *= 2)
    if (N == 3) return Power * 4;
  return Power;
}

// GL_NEAREST_MIPMAP_* -> GL_NEAREST, GL_LINEAR_MIPMAP_* -> GL_LINEAR.
unsigned PlainFilter(unsigned Filter) {
  if (Filter == GL_NEAREST_MIPMAP_NEAREST || Filter == GL_NEAREST_MIPMAP_LINEAR) return GL_NEAREST;
  if (Filter == GL_LINEAR_MIPMAP_NEAREST || Filter == GL_LINEAR_MIPMAP_LINEAR) return GL_LINEAR;
  return Filter;
}

// How the texels go to GL.
struct TexelFormat {
  int Channels = 0;  // bytes a texel in the uploaded rows
  GLint Internal = 0;
  GLenum Format = 0;
  bool Swizzle = false;  // GL_RED / GL_RG shown as grey (and alpha)
};

// The format for Channels (1 to 4) in this context: luminance where the context has it and no
// red-green textures with swizzles, GL_R8 / GL_RG8 with a swizzle in core and GLES 3 contexts,
// sized formats wherever the context takes them. sRGB grey has no format in most contexts: it
// goes up as RGB (or RGBA).
TexelFormat FormatFor(const Context& Current, int Channels, bool Srgb) {
  TexelFormat Chosen;
  const bool Sized = Current.SizedFormats();
  if (Channels <= 2 && (Srgb || (!Current.Luminance() && !Current.RedGreenWithSwizzle())))
    Channels += 2;
  Chosen.Channels = Channels;
  if (Channels <= 2) {
    if (Current.Kind != Profile::Compatibility && Current.RedGreenWithSwizzle()) {
      Chosen.Internal = Channels == 1 ? GL_R8 : GL_RG8;
      Chosen.Format = Channels == 1 ? GL_RED : GL_RG;
      Chosen.Swizzle = true;
    } else {
      Chosen.Format = Channels == 1 ? GL_LUMINANCE : GL_LUMINANCE_ALPHA;
      Chosen.Internal = Current.Kind == Profile::Es ? GLint(Chosen.Format)
                        : Channels == 1             ? GL_LUMINANCE8
                                                    : GL_LUMINANCE8_ALPHA8;
    }
    return Chosen;
  }
  Chosen.Format = Channels == 3 ? GL_RGB : GL_RGBA;
  if (Srgb) {
    if (Sized) Chosen.Internal = Channels == 3 ? GL_SRGB8 : GL_SRGB8_ALPHA8;
    else Chosen.Format = Channels == 3 ? GL_SRGB : GL_SRGB_ALPHA;  // GLES 2.0's EXT_sRGB
  }
  if (!Chosen.Internal)
    Chosen.Internal = Sized ? (Channels == 3 ? GL_RGB8 : GL_RGBA8) : GLint(Chosen.Format);
  return Chosen;
}

// Picture's texels as Channels-channel texels, premultiplied on request, rows in the order
// asked for: what goes to GL (or to the scaling) when it differs from the picture itself.
void Convert(const Image& Picture, int Channels, bool Premultiply, bool ReverseRows, uint8_t* Out) {
  const int From = Picture.Channels;
  const size_t Width = size_t(Picture.Width);
  for (size_t Row = 0; Row < size_t(Picture.Height); ++Row) {
    const size_t Source = ReverseRows ? size_t(Picture.Height) - 1 - Row : Row;
    const uint8_t* In = Picture.Pixels.data() + Source * Width * size_t(From);
    uint8_t* Texel = Out + Row * Width * size_t(Channels);
    if (From == Channels && !Premultiply) {
      std::memcpy(Texel, In, Width * size_t(Channels));
      continue;
    }
    for (size_t X = 0; X < Width; ++X, In += From, Texel += Channels) {
      unsigned R, G, B, A = 255;
      if (From <= 2) {
        R = G = B = In[0];
        if (From == 2) A = In[1];
      } else {
        R = In[0];
        G = In[1];
        B = In[2];
        if (From == 4) A = In[3];
      }
      if (Premultiply && (Channels == 2 || Channels == 4)) {
        R = (R * A + 127) / 255;
        G = (G * A + 127) / 255;
        B = (B * A + 127) / 255;
      }
      if (Channels <= 2) {
        Texel[0] = From <= 2 ? uint8_t(R) : uint8_t((77 * R + 150 * G + 29 * B + 128) >> 8);
        if (Channels == 2) Texel[1] = uint8_t(A);
      } else {
        Texel[0] = uint8_t(R);
        Texel[1] = uint8_t(G);
        Texel[2] = uint8_t(B);
        if (Channels == 4) Texel[3] = uint8_t(A);
      }
    }
  }
}

// sRGB encoding: 8-bit values to linear light and back.
struct SrgbTables {
  float Linear[256];
  SrgbTables() {
    for (int I = 0; I < 256; ++I) {
      const double C = I / 255.0;
      Linear[I] = float(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
    }
  }
  static uint8_t Encode(float L) {
    const double C = L <= 0.0031308 ? L * 12.92 : 1.055 * std::pow(double(L), 1 / 2.4) - 0.055;
    return uint8_t(std::lround(std::min(1.0, std::max(0.0, C)) * 255));
  }
};

// The next level of a Width x Height level (packed rows): each texel the mean of the 2 x 2
// block above it, rounded ((a + b + c + d + 2) / 4), a side of 1 kept; a last odd row or column
// is left out, as GL's own halving of such sizes does. sRGB colour is averaged as linear light.
void HalveAny(const uint8_t* In, int Width, int Height, int Channels, bool Srgb,
              const SrgbTables* Tables, uint8_t* Out) {
  const int OutWidth = std::max(1, Width / 2), OutHeight = std::max(1, Height / 2);
  const size_t Stride = size_t(Width) * size_t(Channels);
  const size_t Dx = Width > 1 ? size_t(Channels) : 0, Dy = Height > 1 ? Stride : 0;
  const int ColourChannels = Channels == 2 || Channels == 4 ? Channels - 1 : Channels;
  for (int Y = 0; Y < OutHeight; ++Y) {
    const uint8_t* Top = In + size_t(Height > 1 ? 2 * Y : Y) * Stride;
    uint8_t* Texel = Out + size_t(Y) * size_t(OutWidth) * size_t(Channels);
    for (int X = 0; X < OutWidth; ++X, Texel += Channels) {
      const uint8_t* P = Top + size_t(Width > 1 ? 2 * X : X) * size_t(Channels);
      for (int K = 0; K < Channels; ++K) {
        if (Srgb && K < ColourChannels) {
          const float* L = Tables->Linear;
          Texel[K] =
              SrgbTables::Encode((L[P[K]] + L[P[K + Dx]] + L[P[K + Dy]] + L[P[K + Dx + Dy]]) / 4);
        } else {
          Texel[K] = uint8_t((unsigned(P[K]) + P[K + Dx] + P[K + Dy] + P[K + Dx + Dy] + 2) / 4);
        }
      }
    }
  }
}

// Sets and, on return, puts back GL's initial unpack alignment, which the pixel-store guard
// holds: the module's rows are packed.
class PackedRows {
 public:
  PackedRows() { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }
  ~PackedRows() { glPixelStorei(GL_UNPACK_ALIGNMENT, 4); }
  PackedRows(const PackedRows&) = delete;
  PackedRows& operator=(const PackedRows&) = delete;
};

TextureResult Failed(TextureResult Result, Status Error, const std::string& Message) {
  Result.Error = Error;
  Result.Message = Message;
  return Result;
}

std::string Hex(unsigned Value) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%04X", Value);
  return Text;
}

}  // namespace

TextureResult UploadImage(const Image& Picture, const TextureOptions& Options) {
  TextureResult Result;
  Result.SourceWidth = Picture.Width;
  Result.SourceHeight = Picture.Height;
  if (Picture.Type != PixelType::UnsignedByte)
    return Failed(Result, Status::Unsupported, "UploadImage: only 8-bit samples are uploaded");
  if (Picture.Width <= 0 || Picture.Height <= 0)
    return Failed(Result, Status::Corrupt, "UploadImage: the image has no pixels");
  if (Picture.Channels < 1 || Picture.Channels > 4 || Options.Channels < 0 || Options.Channels > 4)
    return Failed(Result, Status::Unsupported, "UploadImage: channels must be 1 to 4");
  if (Options.MaxSize < 0)
    return Failed(Result, Status::Unsupported, "UploadImage: MaxSize must be 0 or more");
  const uint64_t Needed =
      uint64_t(Picture.Width) * uint64_t(Picture.Height) * uint64_t(Picture.Channels);
  if (Picture.Pixels.size() < Needed)
    return Failed(Result, Status::Corrupt,
                  "UploadImage: the image holds fewer bytes than its size needs");

  const Context Current = Gl::ProbeContext();
  if (Current.Kind == Profile::None)
    return Failed(Result, Status::GLFailed, "UploadImage: no OpenGL context is current");
  if (Options.Srgb && !Current.Srgb())
    return Failed(Result, Status::Unsupported, "UploadImage: the context has no sRGB textures");

  const int Channels = Options.Channels ? Options.Channels : Picture.Channels;
  const TexelFormat Texels = FormatFor(Current, Channels, Options.Srgb);

  // The size: the picture's own where the context takes any size with mipmaps and every wrap
  // mode (GLES 2.0 takes other sizes only without mipmaps and with clamping, which a texture
  // may be given later: there, as on request, GLU's power of two); larger than the limit,
  // halved (powers of two) or scaled to it keeping the shape.
  const bool PowerOfTwo = Options.PowerOfTwo || !Current.NonPowerOfTwo();
  int Limit = std::max(1, int(Current.MaxTextureSize));
  if (Options.MaxSize > 0) Limit = std::min(Limit, Options.MaxSize);
  int Width = Picture.Width, Height = Picture.Height;
  if (PowerOfTwo) {
    Width = int(NearestPower(unsigned(Width)));
    Height = int(NearestPower(unsigned(Height)));
    while (Width > Limit || Height > Limit) {
      Width = std::max(1, Width / 2);
      Height = std::max(1, Height / 2);
    }
  } else if (Width > Limit || Height > Limit) {
    if (Width >= Height) {
      Height = std::max(1, int(std::lround(double(Height) * Limit / Width)));
      Width = Limit;
    } else {
      Width = std::max(1, int(std::lround(double(Width) * Limit / Height)));
      Height = Limit;
    }
  }
  const bool Scaled = Width != Picture.Width || Height != Picture.Height;

  // Level 0's texels: the picture's own bytes when nothing changes them.
  const bool ReverseRows = Picture.BottomRowFirst == Options.FlipVertically;
  const bool Premultiply =
      Options.PremultiplyAlpha && (Texels.Channels == 2 || Texels.Channels == 4);
  const uint8_t* Level = Picture.Pixels.data();
  std::unique_ptr<uint8_t[]> Converted, Resized;
  if (ReverseRows || Premultiply || Texels.Channels != Picture.Channels) {
    Converted.reset(
        new (std::nothrow)
            uint8_t[size_t(Picture.Width) * size_t(Picture.Height) * size_t(Texels.Channels)]);
    if (!Converted) return Failed(Result, Status::OutOfMemory, "UploadImage: out of memory");
    Convert(Picture, Texels.Channels, Premultiply, ReverseRows, Converted.get());
    Level = Converted.get();
  }
  if (Scaled) {
    Resized.reset(new (std::nothrow)
                      uint8_t[size_t(Width) * size_t(Height) * size_t(Texels.Channels)]);
    if (!Resized) return Failed(Result, Status::OutOfMemory, "UploadImage: out of memory");
    const size_t Row = size_t(Picture.Width) * size_t(Texels.Channels);
    const Gl::GluSource Source{
        Level, Row * size_t(Picture.Height), Picture.Width, Picture.Height, Row, Texels.Channels};
    // GLU's two filters as the classic upload chooses them: gluBuild2DMipmaps' own, but
    // gluScaleImage's where the width alone changes (the other leaves the last row black).
    if (Height == Picture.Height) {
      if (!Gl::GluScaleImage(Source, Width, Height, Resized.get()))
        return Failed(Result, Status::OutOfMemory, "UploadImage: out of memory");
    } else {
      Gl::GluBuildScale(Source, Width, Height, Resized.get());
    }
    Level = Resized.get();
    Converted.reset();
  }

  // GLES 3's GL_SRGB8 is not colour-renderable, so glGenerateMipmap cannot build its levels.
  const bool OwnLevels =
      Options.Mipmaps &&
      (!Current.GenerateMipmap || (Current.Kind == Profile::Es && Texels.Internal == GL_SRGB8));

  Gl::PixelStoreGuard PixelStore(Current);
  Gl::ErrorScope Errors(Current);
  GLint Previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Previous);
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  const unsigned MinFilter = Options.Mipmaps ? Options.MinFilter : PlainFilter(Options.MinFilter);
  // A mipmap filter while the levels arrive: the GL then allocates the chain once.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(Options.MagFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(Options.WrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(Options.WrapT));
  if (Texels.Swizzle) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, Texels.Channels == 2 ? GL_GREEN : GL_ONE);
  }
  // Without mipmaps the texture has level 0 alone, whatever filter the host sets later.
  if (!Options.Mipmaps && Current.AtLeast(12, 30))
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  bool Built = true;
  {
    PackedRows Packed;
    glTexImage2D(GL_TEXTURE_2D, 0, Texels.Internal, Width, Height, 0, Texels.Format,
                 GL_UNSIGNED_BYTE, Level);
    if (Options.Mipmaps && !OwnLevels) {
      Current.GenerateMipmap(GL_TEXTURE_2D);
    } else if (OwnLevels && (Width > 1 || Height > 1)) {
      static const SrgbTables Tables;
      const size_t First = size_t(std::max(1, Width / 2)) * size_t(std::max(1, Height / 2)) *
                           size_t(Texels.Channels);
      std::unique_ptr<uint8_t[]> A(new (std::nothrow) uint8_t[First]);
      std::unique_ptr<uint8_t[]> B(new (std::nothrow) uint8_t[First]);
      Built = A && B;
      const uint8_t* Source = Level;
      int W = Width, H = Height;
      for (GLint LevelNumber = 1; Built && (W > 1 || H > 1); ++LevelNumber) {
        HalveAny(Source, W, H, Texels.Channels, Options.Srgb, &Tables, A.get());
        W = std::max(1, W / 2);
        H = std::max(1, H / 2);
        glTexImage2D(GL_TEXTURE_2D, LevelNumber, Texels.Internal, W, H, 0, Texels.Format,
                     GL_UNSIGNED_BYTE, A.get());
        Source = A.get();
        std::swap(A, B);
      }
    }
  }
  const GLenum Error = Errors.TakeOwnErrors();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Previous));
  if (Error != GL_NO_ERROR || !Built) {
    glDeleteTextures(1, &Name);
    return Error == GL_NO_ERROR
               ? Failed(Result, Status::OutOfMemory, "UploadImage: out of memory for the levels")
               : Failed(Result, Status::GLFailed,
                        "UploadImage: OpenGL refused the texture (error " + Hex(Error) + ")");
  }
  Result.Texture = Name;
  Result.Target = GL_TEXTURE_2D;
  Result.Width = Width;
  Result.Height = Height;
  Result.Channels = Channels;
  Result.InternalFormat = unsigned(Texels.Internal);
  Result.Error = Status::Ok;
  return Result;
}

}  // namespace OpenGLutils
