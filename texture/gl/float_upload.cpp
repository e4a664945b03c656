// float_upload.cpp - UploadFloatImage (FloatUpload.h): a float picture as a half or single
// float texture, sized as UploadImage sizes 8-bit pictures and with every level, built by GL
// where the context can render to the format and by the module where it cannot (GLES 3's
// GL_RGB16F and GL_RGB32F), with the host's state kept as UploadImage keeps it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "FloatUpload.h"
#include "GLContext.h"
#include "GLEnums.h"
#include "GluScale.h"
#include "TextureUpload.h"

namespace OpenGLutils::Gl {

namespace {

// GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F; GL_R32F ... GL_RGBA32F; and ARB_texture_float's
// luminance forms, GL_LUMINANCE16F_ARB ... GL_LUMINANCE_ALPHA32F_ARB.
const GLint HalfFormats[] = {0, 0x822D, 0x822F, 0x881B, 0x881A};
const GLint SingleFormats[] = {0, 0x822E, 0x8230, 0x8815, 0x8814};
const GLint HalfLuminance[] = {0, 0x881E, 0x881F};
const GLint SingleLuminance[] = {0, 0x8818, 0x8819};

// The texels for Channels floats a texel: red and red-green textures (GL 3.0, ARB_texture_rg,
// GLES 3.0) shown as grey through a swizzle where the context has one; in a compatibility
// context that has no red-green textures (GL 2.x without ARB_texture_rg) or no swizzle,
// luminance, which shows as grey there.
TexelFormat FloatFormatFor(const Context& Current, int Channels, bool Single) {
  TexelFormat Chosen;
  Chosen.Channels = Channels;
  const bool RedGreen =
      Current.AtLeast(30, 30) || (Current.Desktop() && Current.Has("GL_ARB_texture_rg"));
  if (Channels <= 2 && Current.Kind == Profile::Compatibility &&
      (!RedGreen || !Current.RedGreenWithSwizzle())) {
    Chosen.Internal = (Single ? SingleLuminance : HalfLuminance)[Channels];
    Chosen.Format = Channels == 1 ? GL_LUMINANCE : GL_LUMINANCE_ALPHA;
    return Chosen;
  }
  static const GLenum Formats[] = {0, GL_RED, GL_RG, GL_RGB, GL_RGBA};
  Chosen.Internal = (Single ? SingleFormats : HalfFormats)[Channels];
  Chosen.Format = Formats[Channels];
  Chosen.Swizzle = Channels <= 2 && Current.RedGreenWithSwizzle();
  return Chosen;
}

// Whether glGenerateMipmap takes the format: on desktop GL any float format; GLES 3 asks the
// format to be colour-renderable (R, RG and RGBA from GLES 3.2 or EXT_color_buffer_float, never
// RGB) and filterable (32-bit floats with OES_texture_float_linear).
bool GlBuildsLevels(const Context& Current, int Channels, bool Single) {
  if (!Current.GenerateMipmap) return false;
  if (Current.Desktop()) return true;
  const bool Renderable =
      Channels != 3 && (Current.Version() >= 32 || Current.Has("GL_EXT_color_buffer_float"));
  return Renderable && (!Single || Current.Has("GL_OES_texture_float_linear"));
}

// The next level of a Width x Height level of packed floats: each texel the mean of the 2 x 2
// block above it, a side of 1 kept, a last odd row or column left out (as HalveAny does for
// 8-bit levels).
void HalveFloats(const float* In, int Width, int Height, int Channels, float* Out) {
  const int OutWidth = std::max(1, Width / 2), OutHeight = std::max(1, Height / 2);
  const size_t Stride = size_t(Width) * size_t(Channels);
  const size_t Dx = Width > 1 ? size_t(Channels) : 0, Dy = Height > 1 ? Stride : 0;
  for (int Y = 0; Y < OutHeight; ++Y) {
    const float* Top = In + size_t(Height > 1 ? 2 * Y : Y) * Stride;
    float* Texel = Out + size_t(Y) * size_t(OutWidth) * size_t(Channels);
    for (int X = 0; X < OutWidth; ++X, Texel += Channels) {
      const float* P = Top + size_t(Width > 1 ? 2 * X : X) * size_t(Channels);
      for (int K = 0; K < Channels; ++K)
        Texel[K] = (P[K] + P[K + Dx] + P[K + Dy] + P[K + Dx + Dy]) / 4;
    }
  }
}

}  // namespace

TextureResult UploadFloatImage(const Context& Current, const Image& Picture,
                               const TextureOptions& Options) {
  TextureResult Result;
  Result.SourceWidth = Picture.Width;
  Result.SourceHeight = Picture.Height;
  if (Current.Kind == Profile::None)
    return WithError(Result, Status::GLFailed, "LoadTexture: no OpenGL context is current");
  const bool Floats = Current.AtLeast(30, 30) || Current.Has("GL_ARB_texture_float");
  const bool Linear32 = Current.Desktop() || Current.Has("GL_OES_texture_float_linear");
  if (!Floats || (Options.Float32 && !Linear32))
    return WithError(Result, Status::Unsupported, "LoadTexture: the context has no float textures");
  if (Options.Srgb)
    return WithError(Result, Status::Unsupported,
                     "LoadTexture: sRGB is not taken for float pictures");
  if (Options.MaxSize < 0)
    return WithError(Result, Status::Unsupported, "LoadTexture: MaxSize must be 0 or more");
  const int C = Picture.Channels;
  const TexelFormat Texels = FloatFormatFor(Current, C, Options.Float32);

  // The size as UploadImage chooses it; a MaxSize the sides are within changes nothing.
  const bool PowerOfTwo = Options.PowerOfTwo || !Current.NonPowerOfTwo();
  int Limit = std::max(1, int(Current.MaxTextureSize));
  if (Options.MaxSize > 0) Limit = std::min(Limit, Options.MaxSize);
  int Width = Picture.Width, Height = Picture.Height;
  ChooseSize(PowerOfTwo, Limit, Width, Height);
  const bool Scaled = Width != Picture.Width || Height != Picture.Height;
  const bool GlLevels = Options.Mipmaps && GlBuildsLevels(Current, C, Options.Float32);
  const bool OwnLevels = Options.Mipmaps && !GlLevels && (Width > 1 || Height > 1);

  // Level 0 as the texture wants it: bottom row at t = 0 unless FlipVertically; the picture's
  // own rows where nothing turns or scales them.
  const bool Reverse = Picture.BottomRowFirst == Options.FlipVertically;
  const size_t Row = size_t(Picture.Width) * size_t(C);
  const float* Source = reinterpret_cast<const float*>(Picture.Pixels.data());
  std::unique_ptr<float[]> Level0;
  const float* Level = Source;
  if (Reverse || Scaled) {
    Level0.reset(new (std::nothrow) float[size_t(Width) * size_t(Height) * size_t(C)]);
    if (!Level0) return WithError(Result, Status::OutOfMemory, "LoadTexture: out of memory");
    const float* Top = Reverse ? Source + size_t(Picture.Height - 1) * Row : Source;
    const std::ptrdiff_t Stride = Reverse ? -std::ptrdiff_t(Row) : std::ptrdiff_t(Row);
    if (Scaled) {
      ScaleFloats(Top, Stride, Picture.Width, Picture.Height, C, Width, Height, Level0.get());
    } else {
      for (int Y = 0; Y < Height; ++Y)
        std::memcpy(Level0.get() + size_t(Y) * Row, Top + std::ptrdiff_t(Y) * Stride,
                    Row * sizeof(float));
    }
    Level = Level0.get();
  }
  std::unique_ptr<float[]> A, B;
  if (OwnLevels) {
    const size_t First =
        size_t(std::max(1, Width / 2)) * size_t(std::max(1, Height / 2)) * size_t(C);
    A.reset(new (std::nothrow) float[First]);
    B.reset(new (std::nothrow) float[First]);
    if (!A || !B) return WithError(Result, Status::OutOfMemory, "LoadTexture: out of memory");
  }

  PixelStoreGuard PixelStore(Current);
  ErrorScope Errors(Current);
  GLint Previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &Previous);
  const GLuint Name =
      NewTexture(Current, GL_TEXTURE_2D, Options, Options.Mipmaps, Options.WrapS, Options.WrapT);
  SetSwizzle(GL_TEXTURE_2D, Texels);
  glTexImage2D(GL_TEXTURE_2D, 0, Texels.Internal, Width, Height, 0, Texels.Format, GL_FLOAT, Level);
  if (OwnLevels) {
    const float* Above = Level;
    int W = Width, H = Height;
    for (GLint Number = 1; W > 1 || H > 1; ++Number) {
      HalveFloats(Above, W, H, C, A.get());
      W = std::max(1, W / 2);
      H = std::max(1, H / 2);
      glTexImage2D(GL_TEXTURE_2D, Number, Texels.Internal, W, H, 0, Texels.Format, GL_FLOAT,
                   A.get());
      Above = A.get();
      std::swap(A, B);
    }
  } else if (GlLevels) {
    Current.GenerateMipmap(GL_TEXTURE_2D);
  }
  KeepMinFilter(GL_TEXTURE_2D, Options, Options.Mipmaps);
  const GLenum Error = Errors.TakeOwnErrors();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Previous));
  if (Error != GL_NO_ERROR) {
    glDeleteTextures(1, &Name);
    return WithError(Result, Status::GLFailed,
                     "LoadTexture: OpenGL refused the float texture (error " + Hex(Error) + ")");
  }
  return WithTexture(Result, Name, GL_TEXTURE_2D, Width, Height, C, unsigned(Texels.Internal));
}

}  // namespace OpenGLutils::Gl
