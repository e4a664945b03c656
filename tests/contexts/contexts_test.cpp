// contexts_test.cpp - the uploads in one real Mesa context per process (ENVMAP_TEST_CONTEXT:
// compatibility, core or GLES, at Mesa's newest version or one held back by
// MESA_GL_VERSION_OVERRIDE / MESA_GLES_VERSION_OVERRIDE): the classic UploadTexture gives the
// levels real GLU gives in a compatibility context of the same process, UploadImage and
// LoadTexture give complete textures of the size and format asked for, and the host's binding,
// pixel-store state and pending error are as it left them.
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EncodePng.h"
#include "FormatFiles.h"
#include "OpenGLutils.h"
#include "OpenGLutils/Texture.h"
#include "TestContexts.h"
#include "TestImages.h"

#ifndef GL_SRGB8
#define GL_SRGB8 0x8C41
#define GL_SRGB8_ALPHA8 0x8C43
#endif
#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif
#ifndef GL_TEXTURE_SWIZZLE_A
#define GL_TEXTURE_SWIZZLE_A 0x8E45
#endif

namespace {

using OpenGLutils::Image;
using OpenGLutils::Status;
using OpenGLutils::TextureOptions;
using OpenGLutils::TextureResult;

// Bytes where each one differs from its neighbours, so that a shear, a swap or a lost row shows.
uint8_t Noise(size_t I) {
  uint32_t X = uint32_t(I) * 2654435761u + 12345u;
  X ^= X >> 13;
  X *= 0x5bd1e995u;
  return uint8_t(X >> 24);
}

// Every level of Texture as RGBA, level 0 first.
std::vector<std::vector<uint8_t>> AllLevels(const TestContext& Current, GLuint Texture, int Width0,
                                            int Height0) {
  std::vector<std::vector<uint8_t>> Levels;
  const int Count = LevelCount(Current, Texture);
  for (int Level = 0; Level < Count; ++Level) {
    int W = 0, H = 0;
    Levels.push_back(ReadLevel(Current, Texture, Level, 4, Width0, Height0, W, H));
  }
  return Levels;
}

bool IsPowerOfTwo(int N) { return (N & (N - 1)) == 0; }

// Real GLU's levels of the classic buffer (rows at a stride of 4), in the current compatibility
// context, as the classic upload asks for them: the level-0 size gluBuild2DMipmaps picks; the
// rows given packed with slack after them (so that GLU reads nothing outside) at an unpack
// alignment of 1 (so that it hands GL unsheared levels); where the width alone is scaled,
// gluScaleImage's level 0 (gluBuild2DMipmaps' own filter leaves its top row black) and GLU's
// levels from it.
GLuint GluLevels(int Width, int Height, GLushort Format, const std::vector<uint8_t>& Pixels,
                 int& Width0, int& Height0) {
  const bool Four = Format == GL_RGBA || Format == GL_BGRA;
  const GLenum DataFormat = Four ? Format : (Format == GL_BGR ? GL_BGR : GL_RGB);
  const GLint Internal = Four ? GL_RGBA : 3;
  const int Channels = Four ? 4 : 3;
  const size_t Row = size_t(Width) * Channels, Stride = (Row + 3) & ~size_t(3);
  std::vector<uint8_t> Packed(Row * Height + 4, 0);
  for (int Y = 0; Y < Height; ++Y)
    std::copy(Pixels.begin() + Y * Stride, Pixels.begin() + Y * Stride + Row,
              Packed.begin() + Y * Row);
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, Internal, Width, Height, DataFormat, GL_UNSIGNED_BYTE,
                              Packed.data()),
            0);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Width0);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &Height0);
  if (!IsPowerOfTwo(Width) && IsPowerOfTwo(Height)) {
    std::vector<uint8_t> Scaled(size_t(Width0) * Height0 * Channels);
    EXPECT_EQ(gluScaleImage(DataFormat, Width, Height, GL_UNSIGNED_BYTE, Packed.data(), Width0,
                            Height0, GL_UNSIGNED_BYTE, Scaled.data()),
              0);
    glDeleteTextures(1, &Name);
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, Internal, Width0, Height0, DataFormat,
                                GL_UNSIGNED_BYTE, Scaled.data()),
              0);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return Name;
}

class ContextsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Tested = new TestContext(ContextUnderTest());
    // GLU's own levels come from a compatibility context beside it (the oldest version asked:
    // an override holds back what Mesa gives).
    if (Tested->Ok() && Tested->Kind() != ContextKind::Compatibility)
      Reference = new TestContext("compat-1.1");
  }
  static void TearDownTestSuite() {
    delete Reference;
    delete Tested;
    Reference = Tested = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(Tested->Ok()) << Tested->Error();
    if (Reference) {
      ASSERT_TRUE(Reference->Ok()) << Reference->Error();
    }
    Tested->MakeCurrent();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  const TestContext& Glu() const { return Reference ? *Reference : *Tested; }
  bool EsBefore3() const { return Tested->Kind() == ContextKind::Es && Tested->Version() < 30; }

  static TestContext* Tested;
  static TestContext* Reference;
};
TestContext* ContextsTest::Tested = nullptr;
TestContext* ContextsTest::Reference = nullptr;

// The table of contexts means something only if each process has the context it names.
TEST_F(ContextsTest, EachProcessHasTheContextItNames) {
  const std::string Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  EXPECT_EQ(Version.rfind("OpenGL ES", 0) == 0, Tested->Kind() == ContextKind::Es) << Version;
  EXPECT_EQ(Version.find("Core Profile") != std::string::npos, Tested->Kind() == ContextKind::Core)
      << Version;
  const char* Override =
      std::getenv(Tested->Kind() == ContextKind::Es ? "MESA_GLES_VERSION_OVERRIDE"
                                                    : "MESA_GL_VERSION_OVERRIDE");
  if (Override) {
    const int Major = std::atoi(Override), Minor = std::atoi(std::strchr(Override, '.') + 1);
    EXPECT_EQ(Tested->Version(), Major * 10 + Minor) << Version;
  }
}

TEST_F(ContextsTest, ClassicUploadGivesGlusLevelsInEveryContext) {
  struct Shape {
    int Width, Height;
  } Shapes[] = {{4, 4}, {5, 4}, {1, 5}, {2, 3},  {6, 6},  {100, 64}, {3, 5},     {17, 1},   {1, 1},
                {8, 9}, {1, 3}, {2, 6}, {33, 2}, {64, 1}, {7, 128},  {300, 200}, {640, 480}};
  const GLushort Formats[] = {GL_RGB, GL_BGR, GL_RGBA, GL_BGRA};
  for (const Shape& S : Shapes)
    for (GLushort Format : Formats) {
      SCOPED_TRACE(std::to_string(S.Width) + "x" + std::to_string(S.Height) + " format " +
                   std::to_string(Format));
      const int Channels = Format == GL_RGBA || Format == GL_BGRA ? 4 : 3;
      const size_t Stride = (size_t(S.Width) * Channels + 3) & ~size_t(3);
      std::vector<uint8_t> Pixels(Stride * S.Height);
      for (size_t I = 0; I < Pixels.size(); ++I) Pixels[I] = Noise(I);

      Glu().MakeCurrent();
      int W0 = 0, H0 = 0;
      const GLuint Expected = GluLevels(S.Width, S.Height, Format, Pixels, W0, H0);
      const std::vector<std::vector<uint8_t>> Want = AllLevels(Glu(), Expected, W0, H0);
      glDeleteTextures(1, &Expected);

      Tested->MakeCurrent();
      const GLuint Name = UploadTexture(GLushort(S.Width), GLushort(S.Height), Format,
                                        Pixels.data(), GL_LINEAR, GL_LINEAR);
      ASSERT_NE(Name, 0u);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      const std::vector<std::vector<uint8_t>> Got = AllLevels(*Tested, Name, W0, H0);
      glDeleteTextures(1, &Name);
      ASSERT_EQ(Got.size(), Want.size());
      for (size_t Level = 0; Level < Want.size(); ++Level)
        EXPECT_TRUE(Got[Level] == Want[Level]) << "level " << Level << " differs";
    }
}

// A picture of Width x Height, Channels bytes a texel, top row first.
Image Picture(int Width, int Height, int Channels) {
  Image P;
  P.Width = Width;
  P.Height = Height;
  P.Channels = Channels;
  P.Pixels.resize(size_t(Width) * Height * Channels);
  for (size_t I = 0; I < P.Pixels.size(); ++I) P.Pixels[I] = Noise(I + 7);
  return P;
}

// Row Row of the picture (top first) with Channels of its samples.
std::vector<uint8_t> PictureRow(const Image& P, int Row) {
  const size_t Bytes = size_t(P.Width) * P.Channels;
  return std::vector<uint8_t>(P.Pixels.begin() + Row * Bytes, P.Pixels.begin() + (Row + 1) * Bytes);
}

TEST_F(ContextsTest, UploadImageGivesCompleteTexturesOfTheSizeAndFormatAsked) {
  struct Case {
    const char* Name;
    int Width, Height, Channels;
    TextureOptions Options;
    int WantWidth, WantHeight;  // as this context must give them
  };
  TextureOptions PowerOfTwo;
  PowerOfTwo.PowerOfTwo = true;
  TextureOptions Plain;
  Plain.Mipmaps = false;
  Plain.WrapS = Plain.WrapT = 0x812F;  // GL_CLAMP_TO_EDGE
  TextureOptions Small;
  Small.MaxSize = 64;
  TextureOptions Flipped;
  Flipped.FlipVertically = true;
  TextureOptions Srgb;
  Srgb.Srgb = true;
  TextureOptions PlainFilter;  // the chain built all the same, the texture keeping the filter
  PlainFilter.MinFilter = GL_LINEAR;
  // GLES 2.0 without OES_texture_npot takes sides that are not powers of two only without
  // mipmaps and with clamping: its textures are powers of two.
  const char* Extensions =
      EsBefore3() ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
  const bool Npot = !EsBefore3() || (Extensions && std::strstr(Extensions, "GL_OES_texture_npot"));
  Case Cases[] = {
      {"grey", 5, 3, 1, {}, Npot ? 5 : 4, Npot ? 3 : 4},
      {"grey alpha", 5, 3, 2, {}, Npot ? 5 : 4, Npot ? 3 : 4},
      {"rgb", 7, 5, 3, {}, Npot ? 7 : 8, Npot ? 5 : 4},
      {"rgba", 720, 477, 4, {}, Npot ? 720 : 512, Npot ? 477 : 512},
      {"power of two", 5, 3, 4, PowerOfTwo, 4, 4},
      {"no mipmaps, clamped", 5, 3, 3, Plain, Npot ? 5 : 4, Npot ? 3 : 4},
      {"limited", 300, 200, 4, Small, 64, Npot ? 43 : 64},
      {"flipped", 6, 4, 3, Flipped, Npot ? 6 : 8, 4},
      {"srgb", 9, 6, 3, Srgb, Npot ? 9 : 8, Npot ? 6 : 8},
      {"srgb alpha", 9, 6, 4, Srgb, Npot ? 9 : 8, Npot ? 6 : 8},
      {"mipmaps under a plain filter", 8, 4, 4, PlainFilter, 8, 4},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Image P = Picture(C.Width, C.Height, C.Channels);
    const TextureResult R = OpenGLutils::UploadImage(P, C.Options);
    if (C.Options.Srgb && EsBefore3()) {  // only with EXT_sRGB, which Mesa's GLES 2.0 lacks
      EXPECT_EQ(R.Error, Status::Unsupported) << R.Message;
      continue;
    }
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(R.Target, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(R.SourceWidth, C.Width);
    EXPECT_EQ(R.SourceHeight, C.Height);
    EXPECT_EQ(R.Channels, C.Channels);
    EXPECT_EQ(R.Width, C.WantWidth);
    EXPECT_EQ(R.Height, C.WantHeight);
    if (C.Options.Srgb) {
      EXPECT_EQ(R.InternalFormat, unsigned(C.Channels == 3 ? GL_SRGB8 : GL_SRGB8_ALPHA8));
    }
    // Every level down to 1 x 1, or level 0 alone with a plain minification filter.
    int Levels = 1;
    for (int W = R.Width, H = R.Height; W > 1 || H > 1;
         W = W > 1 ? W / 2 : 1, H = H > 1 ? H / 2 : 1)
      ++Levels;
    const int Count = LevelCount(*Tested, R.Texture);
    if (Count >= 0) {
      EXPECT_EQ(Count, C.Options.Mipmaps ? Levels : 1);
    }
    GLint MinFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &MinFilter);
    EXPECT_EQ(MinFilter, C.Options.Mipmaps ? GLint(C.Options.MinFilter) : GL_LINEAR);
    if (R.InternalFormat == 0x822B) {  // GL_RG8
      GLint Alpha = 0;                 // shown as grey and alpha
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, &Alpha);
      EXPECT_EQ(Alpha, GL_GREEN);
    }
    // Level 0 is the picture itself where it keeps its size: bottom row at t = 0, or its top
    // row with FlipVertically. (GLES cannot read grey or GL_SRGB8 back.)
    int W = 0, H = 0;
    const std::vector<uint8_t> Level0 =
        ReadLevel(*Tested, R.Texture, 0, C.Channels, R.Width, R.Height, W, H);
    if (R.Width == C.Width && R.Height == C.Height && !Level0.empty()) {
      for (int Row = 0; Row < C.Height; ++Row) {
        const int From = C.Options.FlipVertically ? Row : C.Height - 1 - Row;
        const std::vector<uint8_t> Want = PictureRow(P, From);
        const size_t Bytes = Want.size();
        EXPECT_TRUE(std::equal(Want.begin(), Want.end(), Level0.begin() + Row * Bytes))
            << "row " << Row;
      }
    }
    glDeleteTextures(1, &R.Texture);
  }
}

TEST_F(ContextsTest, PowerOfTwoLevelZeroIsTheClassicUploads) {
  const Image P = Picture(37, 21, 4);
  TextureOptions Options;
  Options.PowerOfTwo = true;
  const TextureResult R = OpenGLutils::UploadImage(P, Options);
  ASSERT_TRUE(R) << R.Message;
  Image Bottom = P;  // the classic buffer: rows bottom first, 4 bytes a texel
  for (int Row = 0; Row < P.Height; ++Row) {
    const std::vector<uint8_t> Line = PictureRow(P, P.Height - 1 - Row);
    std::copy(Line.begin(), Line.end(), Bottom.Pixels.begin() + Row * Line.size());
  }
  const GLuint Classic = UploadTexture(GLushort(P.Width), GLushort(P.Height), GL_RGBA,
                                       Bottom.Pixels.data(), GL_LINEAR, GL_LINEAR);
  ASSERT_NE(Classic, 0u);
  int W = 0, H = 0;
  EXPECT_EQ(ReadLevel(*Tested, R.Texture, 0, 4, R.Width, R.Height, W, H),
            ReadLevel(*Tested, Classic, 0, 4, R.Width, R.Height, W, H));
  EXPECT_EQ(W, 32);
  EXPECT_EQ(H, 16);
  glDeleteTextures(1, &R.Texture);
  glDeleteTextures(1, &Classic);
}

TEST_F(ContextsTest, ConvertedChannelsAndPremultipliedAlpha) {
  // A grey picture stored as RGB asked for one channel keeps its values; alpha 0 takes the
  // colour away, alpha 255 keeps it, 128 halves it (rounded).
  Image Grey = Picture(4, 2, 3);
  for (size_t I = 0; I < Grey.Pixels.size(); I += 3)
    Grey.Pixels[I + 1] = Grey.Pixels[I + 2] = Grey.Pixels[I];
  TextureOptions One;
  One.Channels = 1;
  Image Alpha;
  Alpha.Width = 4;  // sides that are powers of two: level 0 is the picture in every context
  Alpha.Height = 1;
  Alpha.Channels = 4;
  Alpha.Pixels = {200, 100, 50, 0, 200, 100, 50, 255, 255, 255, 255, 128, 9, 8, 7, 1};
  TextureOptions Premultiplied;
  Premultiplied.PremultiplyAlpha = true;
  struct Case {
    const char* Name;
    const Image* In;
    TextureOptions Options;
    int Channels;
    std::vector<uint8_t> Bottom;  // level 0's first row
  } Cases[] = {
      {"grey", &Grey, One, 1, {Grey.Pixels[12], Grey.Pixels[15], Grey.Pixels[18], Grey.Pixels[21]}},
      {"premultiplied",
       &Alpha,
       Premultiplied,
       4,
       {0, 0, 0, 0, 200, 100, 50, 255, 128, 128, 128, 128, 0, 0, 0, 1}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TextureResult R = OpenGLutils::UploadImage(*C.In, C.Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Channels, C.Channels);
    int W = 0, H = 0;
    const std::vector<uint8_t> Level0 =
        ReadLevel(*Tested, R.Texture, 0, C.Channels, R.Width, R.Height, W, H);
    if (!Level0.empty()) {
      EXPECT_EQ(std::vector<uint8_t>(Level0.begin(), Level0.begin() + C.Bottom.size()), C.Bottom);
    }
    glDeleteTextures(1, &R.Texture);
  }
}

TEST_F(ContextsTest, HostsBindingPixelStoreAndPendingErrorStayAsTheyWere) {
  const bool RowLength = !EsBefore3();
  const Image P = Picture(5, 3, 3);
  const size_t Stride = 16;  // the classic buffer of the same picture
  std::vector<uint8_t> Classic(Stride * 3, 0);
  // The host's own errors, each left pending by a call GL refuses.
  struct HostError {
    const char* Name;
    GLenum Code;
  } Errors[] = {{"GL_INVALID_ENUM", GL_INVALID_ENUM},
                {"GL_INVALID_VALUE", GL_INVALID_VALUE},
                {"GL_INVALID_OPERATION", GL_INVALID_OPERATION}};
  for (const HostError& E : Errors)
    for (const bool Modern : {true, false}) {
      SCOPED_TRACE(std::string(Modern ? "UploadImage, " : "UploadTexture, ") + E.Name);
      GLuint Host = 0;
      glGenTextures(1, &Host);
      glBindTexture(GL_TEXTURE_2D, Host);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      if (RowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
      GLint Unused = 0;
      if (E.Code == GL_INVALID_ENUM) glGetIntegerv(0, &Unused);
      if (E.Code == GL_INVALID_VALUE) glGenTextures(-1, nullptr);
      if (E.Code == GL_INVALID_OPERATION) glBindTexture(0x8513 /* GL_TEXTURE_CUBE_MAP */, Host);
      GLuint Made = 0;
      if (Modern) {
        const TextureResult R = OpenGLutils::UploadImage(P);
        EXPECT_TRUE(R) << R.Message;
        Made = R.Texture;
      } else {
        Made = UploadTexture(5, 3, GL_RGB, Classic.data(), GL_LINEAR, GL_LINEAR);
      }
      EXPECT_NE(Made, 0u);
      EXPECT_EQ(glGetError(), E.Code);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      GLint Value = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &Value);
      // The modern upload puts the host's binding back; the classic one leaves its own bound.
      EXPECT_EQ(GLuint(Value), Modern ? Host : Made);
      glGetIntegerv(GL_UNPACK_ALIGNMENT, &Value);
      EXPECT_EQ(Value, 1);
      if (RowLength) {
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &Value);
        EXPECT_EQ(Value, 7);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      }
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glDeleteTextures(1, &Made);
      glDeleteTextures(1, &Host);
    }
}

TEST_F(ContextsTest, LoadTextureTakesTheFormatFromTheBytes) {
  const int Width = 8, Height = 4;
  std::vector<uint8_t> Rgb(size_t(Width) * Height * 3);
  for (size_t I = 0; I < Rgb.size(); ++I) Rgb[I] = Noise(I);
  const std::vector<uint8_t> Png = EncodePng(Width, Height, 3, Rgb);
  ASSERT_FALSE(Png.empty());
  TextureOptions Options;
  Options.Mipmaps = false;
  Options.WrapS = Options.WrapT = 0x812F;
  const TextureResult R = OpenGLutils::LoadTextureFromMemory(Png.data(), Png.size(), Options);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.SourceWidth, Width);
  EXPECT_EQ(R.SourceHeight, Height);
  EXPECT_EQ(R.Channels, 3);
  int W = 0, H = 0;
  const std::vector<uint8_t> Level0 = ReadLevel(*Tested, R.Texture, 0, 3, R.Width, R.Height, W, H);
  ASSERT_EQ(W, Width);
  for (int Row = 0; Row < Height; ++Row)  // bottom row at t = 0
    EXPECT_TRUE(std::equal(Level0.begin() + Row * Width * 3, Level0.begin() + (Row + 1) * Width * 3,
                           Rgb.begin() + (Height - 1 - Row) * Width * 3))
        << "row " << Row;
  glDeleteTextures(1, &R.Texture);
  const TextureResult Missing = OpenGLutils::LoadTexture("/nonexistent/photo.jpeg");
  EXPECT_EQ(Missing.Error, Status::NotFound);
  EXPECT_FALSE(Missing.Message.empty());
}

// A BMP of Width x Height noise pixels of Bits 24 or 32 (rows padded to 4 bytes, blue first),
// stored bottom row first or, with TopDown, top first.
std::vector<uint8_t> NoiseBmp(int Width, int Height, int Bits, bool TopDown) {
  const size_t Stride = (size_t(Width) * size_t(Bits / 8) + 3) & ~size_t(3);
  std::vector<uint8_t> File(54 + Stride * size_t(Height), 0);
  auto Put32 = [&](size_t At, uint32_t Value) {
    for (int K = 0; K < 4; ++K) File[At + size_t(K)] = uint8_t(Value >> (8 * K));
  };
  File[0] = 'B';
  File[1] = 'M';
  Put32(2, uint32_t(File.size()));
  Put32(10, 54);
  Put32(14, 40);
  Put32(18, uint32_t(Width));
  Put32(22, uint32_t(TopDown ? -Height : Height));
  File[26] = 1;
  File[28] = uint8_t(Bits);
  for (size_t Row = 0; Row < size_t(Height); ++Row)
    for (size_t I = 0; I < size_t(Width) * size_t(Bits / 8); ++I)
      File[54 + Row * Stride + I] = Noise(Row * 1000 + I);
  return File;
}

// An uncompressed true-colour TGA of Bits 24 or 32, bottom row first or, with TopDown, top first.
std::vector<uint8_t> NoiseTga(int Width, int Height, int Bits, bool TopDown) {
  std::vector<uint8_t> File(18 + size_t(Width) * size_t(Height) * size_t(Bits / 8), 0);
  File[2] = 2;
  File[12] = uint8_t(Width);
  File[13] = uint8_t(Width >> 8);
  File[14] = uint8_t(Height);
  File[15] = uint8_t(Height >> 8);
  File[16] = uint8_t(Bits);
  File[17] = uint8_t((Bits == 32 ? 8 : 0) | (TopDown ? 0x20 : 0));
  for (size_t I = 18; I < File.size(); ++I) File[I] = Noise(I);
  return File;
}

// LoadTextureFromMemory uploads the decoder's own rows (their stride, blue-first order and row
// order as the file has them) where it can: every level it gives is the one DecodeImage's
// packed picture gives through UploadImage, for each kind of stored layout and each option that
// changes the texels.
TEST_F(ContextsTest, LoadTextureGivesTheLevelsOfDecodeImageThenUploadImage) {
  std::vector<uint8_t> Colour(size_t(13) * 7 * 4);
  for (size_t I = 0; I < Colour.size(); ++I) Colour[I] = Noise(I + 7);
  JpegRequest Jpeg;
  Jpeg.Width = 13;
  Jpeg.Height = 7;
  Jpeg.Quality = 95;
  JpegRequest GreyJpeg = Jpeg;
  GreyJpeg.Components = 1;
  GreyJpeg.Input = JpegColour::Gray;
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } Files[] = {
      {"24-bit BMP, rows padded", NoiseBmp(5, 3, 24, false)},
      {"24-bit top-down BMP", NoiseBmp(6, 4, 24, true)},
      {"32-bit BMP", NoiseBmp(3, 5, 32, false)},
      {"24-bit TGA", NoiseTga(7, 3, 24, false)},
      {"32-bit top-down TGA", NoiseTga(5, 6, 32, true)},
      {"grey PNG", EncodePng(13, 7, 1, Colour)},
      {"grey-alpha PNG", EncodePng(13, 7, 2, Colour)},
      {"RGB PNG", EncodePng(13, 7, 3, Colour)},
      {"RGBA PNG", EncodePng(13, 7, 4, Colour)},
      {"JPEG", EncodeJpeg(Jpeg, Colour.data())},
      {"grey JPEG", EncodeJpeg(GreyJpeg, Colour.data())},
  };
  const struct {
    const char* Name;
    bool FlipVertically, PremultiplyAlpha, PowerOfTwo;
    int Channels;
  } Cases[] = {
      {"defaults", false, false, false, 0},
      {"FlipVertically", true, false, false, 0},
      {"Channels 1", false, false, false, 1},
      {"Channels 4, premultiplied", false, true, false, 4},
      {"Channels 3, premultiplied", true, true, false, 3},
      {"PowerOfTwo", false, false, true, 0},
  };
  for (const auto& File : Files) {
    ASSERT_FALSE(File.Bytes.empty()) << File.Name;
    for (const auto& Case : Cases) {
      SCOPED_TRACE(std::string(File.Name) + ", " + Case.Name);
      TextureOptions Options;
      Options.FlipVertically = Case.FlipVertically;
      Options.PremultiplyAlpha = Case.PremultiplyAlpha;
      Options.PowerOfTwo = Case.PowerOfTwo;
      Options.Channels = Case.Channels;
      Options.WrapS = Options.WrapT = 0x812F;
      OpenGLutils::DecodeOptions Decode;
      Decode.Channels = Case.Channels;
      Decode.FlipVertically = !Case.FlipVertically;
      Decode.PremultiplyAlpha = Case.PremultiplyAlpha;
      const OpenGLutils::ImageResult Decoded =
          OpenGLutils::DecodeImageFromMemory(File.Bytes.data(), File.Bytes.size(), Decode);
      ASSERT_TRUE(Decoded) << Decoded.Message;
      TextureOptions Packed = Options;
      Packed.PremultiplyAlpha = false;  // done by the decode
      const TextureResult Expected = OpenGLutils::UploadImage(Decoded.Picture, Packed);
      const TextureResult Loaded =
          OpenGLutils::LoadTextureFromMemory(File.Bytes.data(), File.Bytes.size(), Options);
      ASSERT_TRUE(Expected) << Expected.Message;
      ASSERT_TRUE(Loaded) << Loaded.Message;
      EXPECT_EQ(Loaded.Width, Expected.Width);
      EXPECT_EQ(Loaded.Height, Expected.Height);
      EXPECT_EQ(Loaded.Channels, Expected.Channels);
      EXPECT_EQ(Loaded.InternalFormat, Expected.InternalFormat);
      EXPECT_EQ(AllLevels(*Tested, Loaded.Texture, Loaded.Width, Loaded.Height),
                AllLevels(*Tested, Expected.Texture, Expected.Width, Expected.Height));
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
      glDeleteTextures(1, &Loaded.Texture);
      glDeleteTextures(1, &Expected.Texture);
    }
  }
}

// Channels 1 of a colour image is grey even where the texels carry colour (sRGB, which has no
// grey format): level 0's R, G and B are equal.
TEST_F(ContextsTest, OneChannelOfAColourImageIsGreyInAnSrgbTexture) {
  if (EsBefore3()) GTEST_SKIP() << "no sRGB textures";
  Image Picture;
  Picture.Width = 6;
  Picture.Height = 4;
  Picture.Channels = 3;
  Picture.Pixels.resize(6 * 4 * 3);
  for (size_t I = 0; I < Picture.Pixels.size(); ++I) Picture.Pixels[I] = Noise(I);
  TextureOptions Options;
  Options.Channels = 1;
  Options.Srgb = true;
  Options.Mipmaps = false;
  Options.WrapS = Options.WrapT = 0x812F;
  const TextureResult R = OpenGLutils::UploadImage(Picture, Options);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Channels, 1);
  int W = 0, H = 0;
  const std::vector<uint8_t> Level0 = ReadLevel(*Tested, R.Texture, 0, 4, R.Width, R.Height, W, H);
  ASSERT_EQ(Level0.size(), size_t(W) * size_t(H) * 4);
  for (size_t I = 0; I < Level0.size(); I += 4) {
    EXPECT_EQ(Level0[I], Level0[I + 1]) << "texel " << I / 4;
    EXPECT_EQ(Level0[I], Level0[I + 2]) << "texel " << I / 4;
  }
  glDeleteTextures(1, &R.Texture);
}

// A PFM file of Width x Height grey ("Pf") or RGB ("PF") floats, Value(X, Y, K) with Y from the
// top; stored bottom row first and little-endian, as the format has it.
std::vector<uint8_t> Pfm(int Width, int Height, int Channels, float (*Value)(int, int, int)) {
  const std::string Header = std::string(Channels == 1 ? "Pf\n" : "PF\n") + std::to_string(Width) +
                             " " + std::to_string(Height) + "\n-1.0\n";
  std::vector<uint8_t> File(Header.begin(), Header.end());
  for (int Y = Height - 1; Y >= 0; --Y)
    for (int X = 0; X < Width; ++X)
      for (int K = 0; K < Channels; ++K) {
        const float V = Value(X, Y, K);
        uint8_t Bytes[4];
        std::memcpy(Bytes, &V, 4);
        File.insert(File.end(), Bytes, Bytes + 4);
      }
  return File;
}

// A Radiance file whose texels reach well above 1 (exponents 128 to 133: up to 32).
std::vector<uint8_t> Radiance(int Width, int Height) {
  std::vector<uint8_t> Rgbe;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Rgbe.insert(Rgbe.end(),
                  {uint8_t(40 + 13 * X), uint8_t(200 - 9 * Y),
                   uint8_t(Noise(size_t(X + 31 * Y)) | 128), uint8_t(128 + (X + 2 * Y) % 6)});
  return EncodeRgbe(Width, Height, Rgbe, Width >= 8 ? RgbeScanlines::Adaptive : RgbeScanlines::Flat,
                    true);  // run-length lines from 8 texels
}

// The picture's texels as a shader samples them from the texture: grey as R = G = B, alpha 1
// where there is none.
std::vector<float> AsSampled(const Image& P) {
  std::vector<float> Rgba;
  const float* V = reinterpret_cast<const float*>(P.Pixels.data());
  for (size_t I = 0; I < size_t(P.Width) * P.Height; ++I, V += P.Channels) {
    if (P.Channels <= 2) Rgba.insert(Rgba.end(), {V[0], V[0], V[0], P.Channels == 2 ? V[1] : 1});
    else Rgba.insert(Rgba.end(), {V[0], V[1], V[2], P.Channels == 4 ? V[3] : 1});
  }
  return Rgba;
}

// Rgba (Width x Height texels of 4 floats) scaled to OutWidth x OutHeight with gluScaleImage's
// windows: each output texel the area mean of the source over [i c, (i + 1) c) where the side
// shrinks by c, over the one-texel window round its centre where it grows (wrapping at the
// edges), the overlaps measured cell by cell.
std::vector<float> AreaScaled(const std::vector<float>& Rgba, int Width, int Height, int OutWidth,
                              int OutHeight) {
  auto Window = [](int I, int In, int Out, double& Low, double& High) {
    const double Ratio = double(In) / Out;
    Low = In > Out ? I * Ratio : Ratio * (I + 0.5) - 0.5;
    High = In > Out ? (I + 1) * Ratio : Ratio * (I + 0.5) + 0.5;
  };
  std::vector<float> Out(size_t(OutWidth) * OutHeight * 4);
  for (int I = 0; I < OutHeight; ++I)
    for (int J = 0; J < OutWidth; ++J) {
      double Y0, Y1, X0, X1, Sum[4] = {0, 0, 0, 0}, Area = 0;
      Window(I, Height, OutHeight, Y0, Y1);
      Window(J, Width, OutWidth, X0, X1);
      for (int Cy = int(std::floor(Y0)); Cy < Y1; ++Cy)
        for (int Cx = int(std::floor(X0)); Cx < X1; ++Cx) {
          const double Part = (std::min(Y1, Cy + 1.0) - std::max(Y0, double(Cy))) *
                              (std::min(X1, Cx + 1.0) - std::max(X0, double(Cx)));
          const size_t At =
              (size_t((Cy + Height) % Height) * Width + size_t((Cx + Width) % Width)) * 4;
          for (int K = 0; K < 4; ++K) Sum[K] += Rgba[At + K] * Part;
          Area += Part;
        }
      for (int K = 0; K < 4; ++K) Out[(size_t(I) * OutWidth + J) * 4 + K] = float(Sum[K] / Area);
    }
  return Out;
}

// The next level of Rgba: each texel the mean of the 2 x 2 above it (a side of 1 kept).
std::vector<float> Halved(const std::vector<float>& Rgba, int Width, int Height) {
  const int W = std::max(1, Width / 2), H = std::max(1, Height / 2);
  std::vector<float> Out(size_t(W) * H * 4);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      for (int K = 0; K < 4; ++K) {
        const int X0 = Width > 1 ? 2 * X : X, Y0 = Height > 1 ? 2 * Y : Y;
        const int X1 = Width > 1 ? X0 + 1 : X0, Y1 = Height > 1 ? Y0 + 1 : Y0;
        auto At = [&](int AX, int AY) { return Rgba[(size_t(AY) * Width + AX) * 4 + K]; };
        Out[(size_t(Y) * W + X) * 4 + K] = (At(X0, Y0) + At(X1, Y0) + At(X0, Y1) + At(X1, Y1)) / 4;
      }
  return Out;
}

float GreyPfm(int X, int Y, int) { return 0.125f + 0.75f * float(X) + 2.5f * float(Y); }

// Float pictures (Radiance, PFM) in every context that has float textures: every level, built
// by GL where it can render to the format and by the module where it cannot (GLES 3's RGB16F
// and RGB32F), grey shown as grey (luminance where the context has no red-green textures with a
// swizzle), sides within MaxSize kept and others scaled as 8-bit pictures are, with the float
// values as they are (above 1 among them); Unsupported where the context has no float textures.
TEST_F(ContextsTest, FloatPicturesGetEveryLevelTheirSizeAndFormat) {
  const bool Floats = !EsBefore3();
  const bool Desktop = Tested->Kind() != ContextKind::Es;
  const bool RedGreenSwizzled =
      !Desktop || Tested->Version() >= 33 ||
      ((Tested->Version() >= 30 || ContextHas(*Tested, "GL_ARB_texture_rg")) &&
       (ContextHas(*Tested, "GL_ARB_texture_swizzle") ||
        ContextHas(*Tested, "GL_EXT_texture_swizzle")));
  const bool Luminance = Tested->Kind() == ContextKind::Compatibility && !RedGreenSwizzled;
  auto Internal = [&](int Channels, bool Single) -> unsigned {
    static const unsigned Half[] = {0, 0x822D, 0x822F, 0x881B, 0x881A};
    static const unsigned Full[] = {0, 0x822E, 0x8230, 0x8815, 0x8814};
    static const unsigned HalfLuminance[] = {0, 0x881E, 0x881F};
    static const unsigned FullLuminance[] = {0, 0x8818, 0x8819};
    if (Channels <= 2 && Luminance) return (Single ? FullLuminance : HalfLuminance)[Channels];
    return (Single ? Full : Half)[Channels];
  };
  TextureOptions Single, Rgba, GreyAlpha, Within, Beyond, PowerOfTwo, FlatTopFirst;
  Single.Float32 = true;
  Rgba.Channels = 4;
  GreyAlpha.Channels = 2;
  Within.MaxSize = 4096;
  Beyond.MaxSize = 16;
  PowerOfTwo.PowerOfTwo = true;
  FlatTopFirst.Mipmaps = false;
  FlatTopFirst.FlipVertically = true;
  TextureOptions PlainFilter;  // the chain built all the same, the texture keeping the filter
  PlainFilter.MinFilter = GL_LINEAR;
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    TextureOptions Options;
    int Channels, Width, Height;  // the texture's
  } Cases[] = {
      {"radiance, half floats", Radiance(16, 8), {}, 3, 16, 8},
      {"radiance, single floats", Radiance(16, 8), Single, 3, 16, 8},
      {"radiance as RGBA", Radiance(16, 8), Rgba, 4, 16, 8},
      {"radiance as grey and alpha", Radiance(16, 8), GreyAlpha, 2, 16, 8},
      {"grey PFM", Pfm(16, 8, 1, GreyPfm), {}, 1, 16, 8},
      {"grey PFM, single floats", Pfm(16, 8, 1, GreyPfm), Single, 1, 16, 8},
      {"8 x 2 within MaxSize 4096", Radiance(8, 2), Within, 3, 8, 2},
      {"40 x 10 beyond MaxSize 16", Radiance(40, 10), Beyond, 3, 16, 4},
      {"6 x 3 to powers of two", Radiance(6, 3), PowerOfTwo, 3, 8, 4},
      {"level 0 alone, top row first", Radiance(16, 8), FlatTopFirst, 3, 16, 8},
      {"mipmaps under a plain filter", Radiance(16, 8), PlainFilter, 3, 16, 8},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TextureResult R =
        OpenGLutils::LoadTextureFromMemory(C.File.data(), C.File.size(), C.Options);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    if (!Floats) {
      EXPECT_EQ(R.Error, Status::Unsupported);
      EXPECT_EQ(R.Message, "LoadTexture: the context has no float textures");
      EXPECT_EQ(R.Texture, 0u);
      continue;
    }
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.InternalFormat, Internal(C.Channels, C.Options.Float32));
    EXPECT_EQ(R.Channels, C.Channels);
    EXPECT_EQ(R.Width, C.Width);
    EXPECT_EQ(R.Height, C.Height);
    // What level 0 must hold: the decoded picture with its row at t = 0 first, scaled where the
    // size changes.
    OpenGLutils::DecodeOptions Decode;
    Decode.Channels = C.Options.Channels;
    Decode.FlipVertically = !C.Options.FlipVertically;
    const OpenGLutils::ImageResult Picture =
        OpenGLutils::DecodeImageFromMemory(C.File.data(), C.File.size(), Decode);
    ASSERT_TRUE(Picture) << Picture.Message;
    std::vector<float> Want = AsSampled(Picture.Picture);
    if (R.Width != Picture.Picture.Width || R.Height != Picture.Picture.Height)
      Want = AreaScaled(Want, Picture.Picture.Width, Picture.Picture.Height, R.Width, R.Height);
    int Levels = 1;
    for (int W = R.Width, H = R.Height; W > 1 || H > 1;
         W = std::max(1, W / 2), H = std::max(1, H / 2))
      ++Levels;
    if (!C.Options.Mipmaps) Levels = 1;
    const int Count = LevelCount(*Tested, R.Texture);
    if (Count >= 0) {
      EXPECT_EQ(Count, Levels);
    }
    // Every level: level 0 the picture, each below the 2 x 2 mean of the one above, within a
    // half float's precision.
    const float Precision = C.Options.Float32 ? 1e-6f : 1.0f / 1024;
    for (int Level = 0, W = R.Width, H = R.Height; Level < Levels; ++Level) {
      int GotWidth = 0, GotHeight = 0;
      const std::vector<float> Got =
          ReadFloatLevel(*Tested, R.Texture, Level, R.Width, R.Height, GotWidth, GotHeight);
      ASSERT_FALSE(Got.empty()) << "level " << Level << " cannot be read";
      ASSERT_EQ(GotWidth, W) << "level " << Level;
      ASSERT_EQ(GotHeight, H) << "level " << Level;
      for (size_t I = 0; I < Want.size(); ++I)
        ASSERT_NEAR(Got[I], Want[I], 1e-6f + 2 * Precision * std::fabs(Want[I]))
            << "level " << Level << ", texel " << I / 4 << ", channel " << I % 4;
      Want = Halved(Got, W, H);
      W = std::max(1, W / 2);
      H = std::max(1, H / 2);
    }
    GLint MinFilter = 0;
    glBindTexture(GL_TEXTURE_2D, R.Texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &MinFilter);
    EXPECT_EQ(MinFilter, C.Options.Mipmaps ? GLint(C.Options.MinFilter) : GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &R.Texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

}  // namespace
