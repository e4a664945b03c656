// upload_test.cpp - UploadTexture against a real Mesa context: formats, row strides, the texture
// environment, filters, the name left bound, empty images, and the shapes whose levels GLU's own
// build gets wrong.
#include <GL/glu.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "OpenGLutils.h"
#include "TextureTestSupport.h"

namespace {

class UploadTest : public GLTextureTest {};

// A three-channel image whose rows start at multiples of 4 bytes: width 5 gives a 16-byte stride.
std::vector<uint8_t> PaddedRgbRows(int Width, int Height, size_t Stride) {
  std::vector<uint8_t> Buffer(Stride * Height, 0xEE);  // padding bytes must never be read
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      uint8_t* P = &Buffer[Y * Stride + X * 3];
      P[0] = static_cast<uint8_t>(10 + X * 40);
      P[1] = static_cast<uint8_t>(20 + Y * 60);
      P[2] = static_cast<uint8_t>(X * 7 + Y * 11);
    }
  return Buffer;
}

TEST_F(UploadTest, ThreeChannelFormatsReadRowsAtFourByteStrideWithInternalFormatThree) {
  // Width 4 keeps GLU from scaling, so the texels are the buffer's own; width 5 shows the stride.
  struct Case {
    GLushort Format;
    int Width;
  } Cases[] = {{GL_RGB, 4}, {0, 4}, {GL_LUMINANCE, 4}, {GL_RGB, 5}};
  for (const Case& C : Cases) {
    SCOPED_TRACE("format " + std::to_string(C.Format) + " width " + std::to_string(C.Width));
    // Mesa's GLU loses the last row when it scales the width alone, so width 5 comes with
    // height 5 (both scaled).
    const GLushort Height = C.Width == 4 ? 4 : 5;
    size_t Stride = (size_t(C.Width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> Buffer = PaddedRgbRows(C.Width, Height, Stride);
    GLuint Name = UploadTexture(static_cast<GLushort>(C.Width), Height, C.Format, Buffer.data(),
                                GL_NEAREST, GL_NEAREST);
    ASSERT_NE(Name, 0u);
    TexelImage Image = ReadTexture(Name);
    EXPECT_EQ(Image.InternalFormat, 3);
    if (C.Width == 4) {
      ASSERT_EQ(Image.Width, 4);
      ASSERT_EQ(Image.Height, 4);
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < C.Width; ++X) {
          const uint8_t* Want = &Buffer[Y * Stride + X * 3];
          const uint8_t* Got = Image.At(X, Y);
          EXPECT_EQ(Got[0], Want[0]);
          EXPECT_EQ(Got[1], Want[1]);
          EXPECT_EQ(Got[2], Want[2]);
          EXPECT_EQ(Got[3], 255);
        }
    } else {
      // GLU scales 5 to 4; a buffer read at 15 bytes a row would come out sheared. Compare with
      // GLU's own scaling of the same rows, packed.
      std::vector<uint8_t> Packed;
      for (int Y = 0; Y < Height; ++Y)
        Packed.insert(Packed.end(), Buffer.begin() + Y * Stride,
                      Buffer.begin() + Y * Stride + C.Width * 3);
      std::vector<uint8_t> Scaled(size_t(Image.Width) * Image.Height * 3);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      gluScaleImage(GL_RGB, C.Width, Height, GL_UNSIGNED_BYTE, Packed.data(), Image.Width,
                    Image.Height, GL_UNSIGNED_BYTE, Scaled.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      for (int Y = 0; Y < Image.Height; ++Y)
        for (int X = 0; X < Image.Width; ++X)
          for (int K = 0; K < 3; ++K)
            ASSERT_EQ(Image.At(X, Y)[K], Scaled[(size_t(Y) * Image.Width + X) * 3 + K])
                << "texel " << X << "," << Y;
    }
  }
}

TEST_F(UploadTest, RgbaFormatReadsRowsAtWidthTimesFourWithInternalFormatRgba) {
  const int Width = 4, Height = 2;
  std::vector<uint8_t> Buffer(Width * Height * 4);
  for (size_t I = 0; I < Buffer.size(); ++I) Buffer[I] = static_cast<uint8_t>(I * 9 + 1);
  GLuint Name = UploadTexture(Width, Height, GL_RGBA, Buffer.data(), GL_NEAREST, GL_NEAREST);
  TexelImage Image = ReadTexture(Name);
  EXPECT_EQ(Image.InternalFormat, GL_RGBA);
  ASSERT_EQ(Image.Width, Width);
  ASSERT_EQ(Image.Height, Height);
  EXPECT_EQ(Image.Rgba, Buffer);  // the first buffer row is the row at t = 0
}

TEST_F(UploadTest, SetsFiltersEnvironmentAndLeavesTheNewNameBoundWithAFullMipmapChain) {
  struct Case {
    GLenum Mag, Min;
  } Cases[] = {{GL_LINEAR, GL_LINEAR},
               {GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR},
               {GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST}};
  std::vector<uint8_t> Buffer(8 * 2 * 4, 0x80);
  GLuint Previous = 0;
  for (const Case& C : Cases) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    GLuint Name = UploadTexture(8, 2, GL_RGBA, Buffer.data(), C.Mag, C.Min);
    EXPECT_NE(Name, Previous) << "each call makes a new texture";
    Previous = Name;
    EXPECT_EQ(BoundTexture2D(), Name);
    GLint Mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &Mode);
    EXPECT_EQ(Mode, GL_MODULATE);
    EXPECT_EQ(TexParameter(Name, GL_TEXTURE_MAG_FILTER), static_cast<GLint>(C.Mag));
    EXPECT_EQ(TexParameter(Name, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(C.Min));
    EXPECT_EQ(CountMipmapLevels(Name), 4);  // 8x2, 4x1, 2x1, 1x1
  }
}

TEST_F(UploadTest, SidesThatAreNotPowersOfTwoAreScaledByGlu) {
  std::vector<uint8_t> Buffer(16 * 5, 0x40);  // 3 x 5, three channels: stride 12
  GLuint Name = UploadTexture(3, 5, GL_RGB, Buffer.data(), GL_LINEAR, GL_LINEAR);
  ASSERT_NE(Name, 0u);
  TexelImage Image = ReadTexture(Name);
  EXPECT_EQ(Image.Width, 4);
  EXPECT_EQ(Image.Height, 4);
  EXPECT_EQ(Image.At(1, 1)[0], 0x40);
}

// --- Where GLU's own build gets the picture wrong --------------------------------------------

// The texture's levels as R, G, B, A bytes.
std::vector<TexelImage> AllLevels(GLuint Name) {
  std::vector<TexelImage> Levels;
  for (int L = 0, Count = CountMipmapLevels(Name); L < Count; ++L)
    Levels.push_back(ReadTexture(Name, L));
  return Levels;
}

// Rows at the upload's stride, padding 0xEE; a gradient in every channel, or one colour.
std::vector<uint8_t> Picture(int W, int H, int Channels, bool Solid) {
  const size_t Stride = (size_t(W) * Channels + 3) & ~size_t(3);
  std::vector<uint8_t> B(Stride * H, 0xEE);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t* P = &B[Y * Stride + size_t(X) * Channels];
      P[0] = Solid ? uint8_t(200) : uint8_t(X * 255 / std::max(W - 1, 1));
      P[1] = Solid ? uint8_t(100) : uint8_t(Y * 255 / std::max(H - 1, 1));
      P[2] = Solid ? uint8_t(50) : uint8_t(X * 37 + Y * 11);
      if (Channels == 4) P[3] = Solid ? uint8_t(222) : uint8_t(255 - X - Y);
    }
  return B;
}

// What level 0 must be: gluScaleImage's result where GLU's filter blackens the top row (width
// not a power of two, height one); GLU's own level where it is right; for three
// channels where GLU shears a level it makes itself, the four-channel texture's colours (GLU
// filters each channel alike).
enum class Level0 {
  AsGluScaleImage,
  AsGluBuild2DMipmaps,
  AsFourChannels
};

struct ShapeCase {
  int Width, Height;
  Level0 Rgb, Rgba;
};

std::ostream& operator<<(std::ostream& Os, const ShapeCase& C) {
  return Os << C.Width << " x " << C.Height;
}

class UploadShapes : public GLTextureTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(UploadShapes, EveryLevelHoldsThePicture) {
  const ShapeCase& C = GetParam();
  for (bool Solid : {false, true})
    for (int Channels : {3, 4}) {
      SCOPED_TRACE(std::string(Solid ? "solid" : "gradient") + ", channels " +
                   std::to_string(Channels));
      const GLenum Format = Channels == 4 ? GL_RGBA : GL_RGB;
      std::vector<uint8_t> Buffer = Picture(C.Width, C.Height, Channels, Solid);
      GLuint Name = UploadTexture(GLushort(C.Width), GLushort(C.Height), GLushort(Format),
                                  Buffer.data(), GL_NEAREST, GL_NEAREST);
      std::vector<TexelImage> Got = AllLevels(Name);
      ASSERT_FALSE(Got.empty());
      GLint Alignment = 0;
      glGetIntegerv(GL_UNPACK_ALIGNMENT, &Alignment);
      EXPECT_EQ(Alignment, 4) << "unpack alignment left changed";
      glGetIntegerv(GL_PACK_ALIGNMENT, &Alignment);
      EXPECT_EQ(Alignment, 4) << "pack alignment left changed";

      // The same buffer through gluBuild2DMipmaps itself.
      GLuint GluTexture = 0;
      glGenTextures(1, &GluTexture);
      glBindTexture(GL_TEXTURE_2D, GluTexture);
      gluBuild2DMipmaps(GL_TEXTURE_2D, Channels == 4 ? GL_RGBA : 3, C.Width, C.Height, Format,
                        GL_UNSIGNED_BYTE, Buffer.data());
      std::vector<TexelImage> GluLevels = AllLevels(GluTexture);
      glDeleteTextures(1, &GluTexture);
      ASSERT_EQ(Got.size(), GluLevels.size()) << "the full chain, as gluBuild2DMipmaps builds it";
      ASSERT_EQ(Got[0].Width, GluLevels[0].Width) << "level 0 at the size GLU chooses";
      ASSERT_EQ(Got[0].Height, GluLevels[0].Height);

      const TexelImage& Level0 = Got[0];
      switch (Channels == 4 ? C.Rgba : C.Rgb) {
        case Level0::AsGluBuild2DMipmaps: EXPECT_EQ(Level0.Rgba, GluLevels[0].Rgba); break;
        case Level0::AsGluScaleImage: {
          std::vector<uint8_t> Scaled(size_t(Level0.Width) * Level0.Height * Channels);
          glPixelStorei(GL_PACK_ALIGNMENT, 1);
          gluScaleImage(Format, C.Width, C.Height, GL_UNSIGNED_BYTE, Buffer.data(), Level0.Width,
                        Level0.Height, GL_UNSIGNED_BYTE, Scaled.data());
          glPixelStorei(GL_PACK_ALIGNMENT, 4);
          for (size_t I = 0; I < size_t(Level0.Width) * Level0.Height; ++I)
            for (int K = 0; K < Channels; ++K)
              ASSERT_EQ(Level0.Rgba[I * 4 + K], Scaled[I * Channels + K])
                  << "texel " << I << " channel " << K;
          EXPECT_NE(Level0.Rgba, GluLevels[0].Rgba) << "GLU's own level 0 was wrong here";
          break;
        }
        case Level0::AsFourChannels: break;  // below, for every level
      }

      // Every level of a one-colour picture is that colour: no black or sheared row anywhere.
      if (Solid) {
        for (size_t L = 0; L < Got.size(); ++L)
          for (size_t I = 0; I < Got[L].Rgba.size(); I += 4)
            ASSERT_TRUE(Got[L].Rgba[I] == 200 && Got[L].Rgba[I + 1] == 100 &&
                        Got[L].Rgba[I + 2] == 50 &&
                        Got[L].Rgba[I + 3] == (Channels == 4 ? 222 : 255))
                << "level " << L << " texel " << I / 4;
      }

      // Three channels give the four-channel texture's colours at every level.
      if (Channels == 3) {
        std::vector<uint8_t> Rgba = Picture(C.Width, C.Height, 4, Solid);
        GLuint Four = UploadTexture(GLushort(C.Width), GLushort(C.Height), GL_RGBA, Rgba.data(),
                                    GL_NEAREST, GL_NEAREST);
        std::vector<TexelImage> Want = AllLevels(Four);
        glDeleteTextures(1, &Four);
        ASSERT_EQ(Want.size(), Got.size());
        for (size_t L = 0; L < Got.size(); ++L)
          for (size_t I = 0; I < Got[L].Rgba.size(); I += 4)
            ASSERT_TRUE(std::equal(&Got[L].Rgba[I], &Got[L].Rgba[I] + 3, &Want[L].Rgba[I]))
                << "level " << L << " texel " << I / 4;
      }
      // The same pixels stored blue first, as GL_BGR / GL_BGRA: the same texels at every level,
      // through every repair.
      std::vector<uint8_t> Stored = Buffer;
      const size_t Stride = (size_t(C.Width) * Channels + 3) & ~size_t(3);
      for (int Y = 0; Y < C.Height; ++Y)
        for (int X = 0; X < C.Width; ++X)
          std::swap(Stored[Y * Stride + size_t(X) * Channels],
                    Stored[Y * Stride + size_t(X) * Channels + 2]);
      GLuint Bgr = UploadTexture(GLushort(C.Width), GLushort(C.Height),
                                 GLushort(Channels == 4 ? GL_BGRA : GL_BGR), Stored.data(),
                                 GL_NEAREST, GL_NEAREST);
      std::vector<TexelImage> FromBgr = AllLevels(Bgr);
      glDeleteTextures(1, &Bgr);
      ASSERT_EQ(FromBgr.size(), Got.size());
      for (size_t L = 0; L < Got.size(); ++L) {
        EXPECT_EQ(FromBgr[L].InternalFormat, Got[L].InternalFormat) << "level " << L;
        EXPECT_EQ(FromBgr[L].Rgba, Got[L].Rgba) << "stored order, level " << L;
      }
      glDeleteTextures(1, &Name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Upload, UploadShapes,
    ::testing::Values(
        // Width not a power of two, height one: GLU's filter leaves the top row black.
        ShapeCase{5, 4, Level0::AsGluScaleImage, Level0::AsGluScaleImage},
        ShapeCase{3, 8, Level0::AsGluScaleImage, Level0::AsGluScaleImage},
        ShapeCase{5, 1, Level0::AsGluScaleImage, Level0::AsGluScaleImage},
        ShapeCase{100, 64, Level0::AsGluScaleImage, Level0::AsGluScaleImage},
        ShapeCase{1280, 1024, Level0::AsGluScaleImage, Level0::AsGluScaleImage},
        // GLU's own build is right: level 0 is gluBuild2DMipmaps' own.
        ShapeCase{640, 480, Level0::AsGluBuild2DMipmaps, Level0::AsGluBuild2DMipmaps},
        ShapeCase{4, 5, Level0::AsGluBuild2DMipmaps, Level0::AsGluBuild2DMipmaps},
        ShapeCase{5, 5, Level0::AsGluBuild2DMipmaps, Level0::AsGluBuild2DMipmaps},
        ShapeCase{64, 100, Level0::AsGluBuild2DMipmaps, Level0::AsGluBuild2DMipmaps},
        ShapeCase{256, 128, Level0::AsGluBuild2DMipmaps, Level0::AsGluBuild2DMipmaps},
        // Three channels, a level GLU makes itself 1 or 2 texels wide: sheared before.
        ShapeCase{1, 5, Level0::AsFourChannels, Level0::AsGluBuild2DMipmaps},
        ShapeCase{2, 3, Level0::AsFourChannels, Level0::AsGluBuild2DMipmaps},
        ShapeCase{4, 4, Level0::AsGluBuild2DMipmaps,
                  Level0::AsGluBuild2DMipmaps},  // level 1, 2 x 2
        ShapeCase{2, 8, Level0::AsGluBuild2DMipmaps, Level0::AsGluBuild2DMipmaps}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) {
      return std::to_string(p.param.Width) + "x" + std::to_string(p.param.Height);
    });

TEST_F(UploadTest, ZeroWidthOrHeightUploadsNothingButStillGivesABoundName) {
  uint8_t Pixel[4] = {1, 2, 3, 4};
  for (auto Size : {std::pair<GLushort, GLushort>(0, 4), std::pair<GLushort, GLushort>(4, 0)}) {
    GLuint Name = UploadTexture(Size.first, Size.second, GL_RGBA, Pixel, GL_LINEAR, GL_NEAREST);
    EXPECT_NE(Name, 0u);
    EXPECT_EQ(BoundTexture2D(), Name);
    EXPECT_TRUE(glIsTexture(Name));
    EXPECT_EQ(CountMipmapLevels(Name), 0);
    EXPECT_EQ(TexParameter(Name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  }
}

}  // namespace
