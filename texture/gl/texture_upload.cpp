// texture_upload.cpp - UploadImage: a decoded picture as a complete 2D texture in whatever kind
// of context is current (compatibility, core, GLES 2.0 or 3.x): the formats the context takes,
// the size it takes, every level built, the host's state and errors as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "GLContext.h"
#include "GLEnums.h"
#include "GluScale.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"
#include "PixelConversions.h"
#include "TextureUpload.h"

namespace OpenGLutils {

namespace Gl {

unsigned NearestPower(unsigned N) {
  unsigned Power = 1;
  for (; N > 1; N >>= 1, Power *= 2)
    if (N == 3) return Power * 4;
  return Power;
}

unsigned PlainFilter(unsigned Filter) {
  if (Filter == GL_NEAREST_MIPMAP_NEAREST || Filter == GL_NEAREST_MIPMAP_LINEAR) return GL_NEAREST;
  if (Filter == GL_LINEAR_MIPMAP_NEAREST || Filter == GL_LINEAR_MIPMAP_LINEAR) return GL_LINEAR;
  return Filter;
}

GLuint NewTexture(const Context& Current, GLenum Target, const TextureOptions& Options,
                  bool Mipmaps, unsigned WrapS, unsigned WrapT, bool HasWrapR, unsigned WrapR) {
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(Target, Name);
  // With mipmaps, a mipmap filter while the levels arrive, whatever the texture keeps: with a
  // plain one Mesa allocates level 0 alone, then the whole chain again beside it at level 1.
  const unsigned MinFilter = !Mipmaps ? PlainFilter(Options.MinFilter)
                             : PlainFilter(Options.MinFilter) == Options.MinFilter
                                 ? GL_LINEAR_MIPMAP_LINEAR
                                 : Options.MinFilter;
  glTexParameteri(Target, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
  glTexParameteri(Target, GL_TEXTURE_MAG_FILTER, GLint(Options.MagFilter));
  glTexParameteri(Target, GL_TEXTURE_WRAP_S, GLint(WrapS));
  glTexParameteri(Target, GL_TEXTURE_WRAP_T, GLint(WrapT));
  if (HasWrapR && Current.WrapR()) glTexParameteri(Target, GL_TEXTURE_WRAP_R, GLint(WrapR));
  // Without mipmaps the texture has level 0 alone, whatever filter the host sets later.
  if (!Mipmaps && Current.AtLeast(12, 30)) glTexParameteri(Target, GL_TEXTURE_MAX_LEVEL, 0);
  return Name;
}

void KeepMinFilter(GLenum Target, const TextureOptions& Options, bool Mipmaps) {
  if (Mipmaps && PlainFilter(Options.MinFilter) == Options.MinFilter)
    glTexParameteri(Target, GL_TEXTURE_MIN_FILTER, GLint(Options.MinFilter));
}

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

}  // namespace Gl

namespace {

using Gl::Context;
using Gl::Profile;
using Gl::TexelFormat;
using Gl::WithError;

// Rows' pixels as packed TexelChannels-byte texels, rows in the order asked for: the picture
// with Channels channels (colour to grey when Channels is 1 or 2), premultiplied on request,
// then grey widened where the texels have colour. What goes to GL (or to the scaling) when it
// differs from the picture's own rows.
void Convert(const Detail::PictureRows& Rows, int Channels, int TexelChannels, bool Premultiply,
             bool ReverseRows, uint8_t* Out) {
  const Core::RowConversion How =
      Core::ConversionFor(Rows.Order, Channels, TexelChannels, Premultiply);
  const size_t RowBytes = size_t(Rows.Width) * size_t(TexelChannels);
  for (size_t Row = 0; Row < size_t(Rows.Height); ++Row) {
    const size_t Source = ReverseRows ? size_t(Rows.Height) - 1 - Row : Row;
    Core::ConvertRow(How, Rows.Pixels + Source * Rows.Stride, Out + Row * RowBytes, Rows.Width);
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

// Sets the unpack alignment and row length of the rows given and, on return, puts back GL's
// initial values, which the pixel-store guard holds.
class UnpackRows {
 public:
  UnpackRows(GLint Alignment, GLint Length) : RowLength(Length) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, Alignment);
    if (RowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, RowLength);
  }
  ~UnpackRows() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (RowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  UnpackRows(const UnpackRows&) = delete;
  UnpackRows& operator=(const UnpackRows&) = delete;

 private:
  GLint RowLength;
};

// How GL is to read rows of RowBytes bytes Stride apart, each Width texels of Channels bytes: an
// unpack alignment, or a row length where the stride is no alignment's; false where the context
// cannot be told (GLES 2.0 has no row length).
bool RowsReadable(const Context& Current, size_t RowBytes, size_t Stride, int Width, int Channels,
                  GLint& Alignment, GLint& RowLength) {
  RowLength = 0;
  for (GLint A : {1, 2, 4, 8}) {
    if ((RowBytes + size_t(A) - 1) / size_t(A) * size_t(A) == Stride) {
      Alignment = A;
      return true;
    }
  }
  if (Current.Kind == Profile::Es && Current.Version() < 30) return false;
  if (Stride % size_t(Channels) != 0 || Stride / size_t(Channels) > 0x7FFFFFFF) return false;
  Alignment = 1;
  RowLength = GLint(Stride / size_t(Channels));
  return RowLength >= Width;
}

// Status::Ok, or why Width x Height pixels of Channels samples of Type cannot be uploaded with
// Options (Message then begins "Caller: "): what every picture is checked for, an Image's or a
// decoder's own rows.
Status CheckShape(PixelType Type, int Width, int Height, int Channels,
                  const TextureOptions& Options, const char* Caller, std::string& Message) {
  const std::string Prefix = std::string(Caller) + ": ";
  if (Type != PixelType::UnsignedByte) {
    Message = Prefix + "only 8-bit samples are uploaded";
    return Status::Unsupported;
  }
  if (Width <= 0 || Height <= 0) {
    Message = Prefix + "the image has no pixels";
    return Status::Corrupt;
  }
  if (Channels < 1 || Channels > 4 || Options.Channels < 0 || Options.Channels > 4) {
    Message = Prefix + "channels must be 1 to 4";
    return Status::Unsupported;
  }
  if (Options.MaxSize < 0) {
    Message = Prefix + "MaxSize must be 0 or more";
    return Status::Unsupported;
  }
  return Status::Ok;
}

}  // namespace

namespace Gl {

TextureResult WithError(TextureResult Result, Status Error, const std::string& Message) {
  Result.Error = Error;
  Result.Message = Message;
  return Result;
}

TextureResult WithTexture(TextureResult Result, GLuint Name, GLenum Target, int Width, int Height,
                          int Channels, unsigned InternalFormat) {
  Result.Texture = Name;
  Result.Target = Target;
  Result.Width = Width;
  Result.Height = Height;
  Result.Channels = Channels;
  Result.InternalFormat = InternalFormat;
  Result.Error = Status::Ok;
  return Result;
}

std::string Hex(unsigned Value) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%04X", Value);
  return Text;
}

Status CheckPicture(const Image& Picture, const TextureOptions& Options, const char* Caller,
                    std::string& Message) {
  const Status Shape = CheckShape(Picture.Type, Picture.Width, Picture.Height, Picture.Channels,
                                  Options, Caller, Message);
  if (Shape != Status::Ok) return Shape;
  const uint64_t Needed =
      uint64_t(Picture.Width) * uint64_t(Picture.Height) * uint64_t(Picture.Channels);
  if (Picture.Pixels.size() < Needed) {
    Message = std::string(Caller) + ": the image holds fewer bytes than its size needs";
    return Status::Corrupt;
  }
  return Status::Ok;
}

void ChooseSize(bool PowerOfTwo, int Limit, int& Width, int& Height) {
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
}

Detail::PictureRows RowsOf(const Image& Picture) {
  static const Core::Layout Orders[] = {Core::Layout::Grey, Core::Layout::GreyAlpha,
                                        Core::Layout::Rgb, Core::Layout::Rgba};
  Detail::PictureRows Rows;
  Rows.Pixels = Picture.Pixels.data();
  Rows.Width = Picture.Width;
  Rows.Height = Picture.Height;
  Rows.Order = Orders[std::min(4, std::max(1, Picture.Channels)) - 1];
  Rows.Type = Picture.Type;
  Rows.Stride = size_t(Picture.Width) * size_t(Picture.Channels);
  Rows.BottomRowFirst = Picture.BottomRowFirst;
  return Rows;
}

bool PrepareLevel(const Context& Current, const Detail::PictureRows& Rows, int Channels,
                  const TexelFormat& Texels, bool Premultiply, bool ReverseRows, int Width,
                  int Height, bool OwnLevels, std::unique_ptr<uint8_t[]>& Storage,
                  LevelRows& Level) {
  // The picture's own rows where GL can read them as they are (their stride through the unpack
  // alignment or row length, blue first through GL_BGR / GL_BGRA), else one conversion into
  // packed rows. The scaling and the module's own levels read packed rows.
  const bool Scaled = Width != Rows.Width || Height != Rows.Height;
  const int Stored = Core::ChannelsOf(Rows.Order);
  const bool Blue = Rows.Order == Core::Layout::Bgr || Rows.Order == Core::Layout::Bgra;
  const size_t RowBytes = size_t(Rows.Width) * size_t(Stored);
  Level = LevelRows();
  Level.Pixels = Rows.Pixels;
  Level.Format = Texels.Format;
  const bool AsStored =
      !ReverseRows && !Premultiply && Texels.Channels == Stored &&
      (Channels >= 3 || Core::IsGrey(Rows.Order)) && (!Blue || (Current.BgrUploads() && !Scaled)) &&
      (Rows.Stride == RowBytes || (!Scaled && !OwnLevels &&
                                   RowsReadable(Current, RowBytes, Rows.Stride, Rows.Width, Stored,
                                                Level.Alignment, Level.RowLength)));
  if (AsStored && Blue) Level.Format = Stored == 3 ? GL_BGR : GL_BGRA;
  std::unique_ptr<uint8_t[]> Converted, Resized;
  if (!AsStored) {
    Converted.reset(new (
        std::nothrow) uint8_t[size_t(Rows.Width) * size_t(Rows.Height) * size_t(Texels.Channels)]);
    if (!Converted) return false;
    Convert(Rows, Channels, Texels.Channels, Premultiply, ReverseRows, Converted.get());
    Level.Pixels = Converted.get();
    Level.Alignment = 1;
    Level.RowLength = 0;
  }
  if (Scaled) {
    Resized.reset(new (std::nothrow)
                      uint8_t[size_t(Width) * size_t(Height) * size_t(Texels.Channels)]);
    if (!Resized) return false;
    const size_t Row = size_t(Rows.Width) * size_t(Texels.Channels);
    const Gl::GluSource Source{
        Level.Pixels, Row * size_t(Rows.Height), Rows.Width, Rows.Height, Row, Texels.Channels};
    // GLU's two filters as the classic upload chooses them: gluBuild2DMipmaps' own, but
    // gluScaleImage's where the width alone changes (the other leaves the last row black).
    if (Height == Rows.Height) {
      if (!Gl::GluScaleImage(Source, Width, Height, Resized.get())) return false;
    } else {
      Gl::GluBuildScale(Source, Width, Height, Resized.get());
    }
    Level.Pixels = Resized.get();
    Storage = std::move(Resized);
    return true;
  }
  if (Converted) Storage = std::move(Converted);
  return true;
}

bool UploadLevels(GLenum Target, const TexelFormat& Texels, int Width, int Height,
                  const LevelRows& Level, bool OwnLevels, bool Srgb) {
  {
    UnpackRows Unpack(Level.Alignment, Level.RowLength);
    glTexImage2D(Target, 0, Texels.Internal, Width, Height, 0, Level.Format, GL_UNSIGNED_BYTE,
                 Level.Pixels);
  }
  if (!OwnLevels || (Width == 1 && Height == 1)) return true;
  UnpackRows Packed(1, 0);
  static const SrgbTables Tables;
  const size_t First =
      size_t(std::max(1, Width / 2)) * size_t(std::max(1, Height / 2)) * size_t(Texels.Channels);
  std::unique_ptr<uint8_t[]> A(new (std::nothrow) uint8_t[First]);
  std::unique_ptr<uint8_t[]> B(new (std::nothrow) uint8_t[First]);
  if (!A || !B) return false;
  const uint8_t* Source = Level.Pixels;
  int W = Width, H = Height;
  for (GLint LevelNumber = 1; W > 1 || H > 1; ++LevelNumber) {
    HalveAny(Source, W, H, Texels.Channels, Srgb, &Tables, A.get());
    W = std::max(1, W / 2);
    H = std::max(1, H / 2);
    glTexImage2D(Target, LevelNumber, Texels.Internal, W, H, 0, Level.Format, GL_UNSIGNED_BYTE,
                 A.get());
    Source = A.get();
    std::swap(A, B);
  }
  return true;
}

bool BuildsOwnLevels(const Context& Current, const TexelFormat& Texels, bool Mipmaps) {
  // GLES 3's GL_SRGB8 is not colour-renderable, so glGenerateMipmap cannot build its levels.
  return Mipmaps &&
         (!Current.GenerateMipmap || (Current.Kind == Profile::Es && Texels.Internal == GL_SRGB8));
}

void SetSwizzle(GLenum Target, const TexelFormat& Texels) {
  if (!Texels.Swizzle) return;
  glTexParameteri(Target, GL_TEXTURE_SWIZZLE_R, GL_RED);
  glTexParameteri(Target, GL_TEXTURE_SWIZZLE_G, GL_RED);
  glTexParameteri(Target, GL_TEXTURE_SWIZZLE_B, GL_RED);
  glTexParameteri(Target, GL_TEXTURE_SWIZZLE_A, Texels.Channels == 2 ? GL_GREEN : GL_ONE);
}

}  // namespace Gl

namespace {

// UploadImage's work for Rows, checked (CheckShape), with Result holding the source's size.
TextureResult UploadChecked(const Context& Current, const Detail::PictureRows& Rows,
                            const TextureOptions& Options, Detail::PremultiplyBy Alpha,
                            TextureResult Result) {
  if (Current.Kind == Profile::None)
    return WithError(Result, Status::GLFailed, "UploadImage: no OpenGL context is current");
  if (Options.Srgb && !Current.Srgb())
    return WithError(Result, Status::Unsupported, "UploadImage: the context has no sRGB textures");

  const int Channels = Options.Channels ? Options.Channels : Core::ChannelsOf(Rows.Order);
  const TexelFormat Texels = Gl::FormatFor(Current, Channels, Options.Srgb);

  // The size: the picture's own where the context takes any size with mipmaps and every wrap
  // mode (GLES 2.0 takes other sizes only without mipmaps and with clamping, which a texture
  // may be given later: there, as on request, GLU's power of two); larger than the limit,
  // halved (powers of two) or scaled to it keeping the shape.
  const bool PowerOfTwo = Options.PowerOfTwo || !Current.NonPowerOfTwo();
  int Limit = std::max(1, int(Current.MaxTextureSize));
  if (Options.MaxSize > 0) Limit = std::min(Limit, Options.MaxSize);
  int Width = Rows.Width, Height = Rows.Height;
  Gl::ChooseSize(PowerOfTwo, Limit, Width, Height);

  const bool OwnLevels = Gl::BuildsOwnLevels(Current, Texels, Options.Mipmaps);

  // Level 0's texels: the picture's own rows when nothing changes them.
  const bool ReverseRows = Rows.BottomRowFirst == Options.FlipVertically;
  const bool HasAlpha = Alpha == Detail::PremultiplyBy::Picture
                            ? Core::HasAlpha(Rows.Order)
                            : Texels.Channels == 2 || Texels.Channels == 4;
  const bool Premultiply = Options.PremultiplyAlpha && HasAlpha;
  Gl::LevelRows Level;
  std::unique_ptr<uint8_t[]> Storage;
  if (!Gl::PrepareLevel(Current, Rows, Channels, Texels, Premultiply, ReverseRows, Width, Height,
                        OwnLevels, Storage, Level))
    return WithError(Result, Status::OutOfMemory, "UploadImage: out of memory");

  Gl::PixelStoreGuard PixelStore(Current);
  Gl::ErrorScope Errors(Current);
  GLint Previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Previous);
  const GLuint Name = Gl::NewTexture(Current, GL_TEXTURE_2D, Options, Options.Mipmaps,
                                     Options.WrapS, Options.WrapT);
  Gl::SetSwizzle(GL_TEXTURE_2D, Texels);
  const bool Built =
      Gl::UploadLevels(GL_TEXTURE_2D, Texels, Width, Height, Level, OwnLevels, Options.Srgb);
  if (Built && Options.Mipmaps && !OwnLevels) Current.GenerateMipmap(GL_TEXTURE_2D);
  Gl::KeepMinFilter(GL_TEXTURE_2D, Options, Options.Mipmaps);
  const GLenum Error = Errors.TakeOwnErrors();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Previous));
  if (Error != GL_NO_ERROR || !Built) {
    glDeleteTextures(1, &Name);
    return Error == GL_NO_ERROR
               ? WithError(Result, Status::OutOfMemory, "UploadImage: out of memory for the levels")
               : WithError(
                     Result, Status::GLFailed,
                     "UploadImage: OpenGL refused the texture (error " + Gl::Hex(Error) + ")");
  }
  return Gl::WithTexture(Result, Name, GL_TEXTURE_2D, Width, Height, Channels,
                         unsigned(Texels.Internal));
}

}  // namespace

namespace Detail {

TextureResult UploadRows(const Gl::Context& Current, const PictureRows& Rows,
                         const TextureOptions& Options, PremultiplyBy Alpha) {
  TextureResult Result;
  Result.SourceWidth = Rows.Width;
  Result.SourceHeight = Rows.Height;
  std::string Message;
  const Status Checked = CheckShape(Rows.Type, Rows.Width, Rows.Height,
                                    Core::ChannelsOf(Rows.Order), Options, "UploadImage", Message);
  if (Checked != Status::Ok) return WithError(Result, Checked, Message);
  return UploadChecked(Current, Rows, Options, Alpha, Result);
}

}  // namespace Detail

TextureResult UploadImage(const Image& Picture, const TextureOptions& Options) {
  TextureResult Result;
  Result.SourceWidth = Picture.Width;
  Result.SourceHeight = Picture.Height;
  std::string Message;
  const Status Checked = Gl::CheckPicture(Picture, Options, "UploadImage", Message);
  if (Checked != Status::Ok) return WithError(Result, Checked, Message);
  return UploadChecked(Gl::ProbeContext(), Gl::RowsOf(Picture), Options,
                       Detail::PremultiplyBy::Texels, Result);
}

}  // namespace OpenGLutils
