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
  std::vector<uint8_t> buffer(Stride * Height, 0xEE);  // padding bytes must never be read
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = &buffer[y * Stride + x * 3];
      p[0] = static_cast<uint8_t>(10 + x * 40);
      p[1] = static_cast<uint8_t>(20 + y * 60);
      p[2] = static_cast<uint8_t>(x * 7 + y * 11);
    }
  return buffer;
}

TEST_F(UploadTest, ThreeChannelFormatsReadRowsAtFourByteStrideWithInternalFormatThree) {
  // Width 4 keeps GLU from scaling, so the texels are the buffer's own; width 5 shows the stride.
  struct Case {
    GLushort Format;
    int Width;
  } cases[] = {{GL_RGB, 4}, {0, 4}, {GL_LUMINANCE, 4}, {GL_RGB, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.Format) + " width " + std::to_string(c.Width));
    // Mesa's GLU loses the last row when it scales the width alone, so width 5 comes with
    // height 5 (both scaled).
    const GLushort height = c.Width == 4 ? 4 : 5;
    size_t stride = (size_t(c.Width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> buffer = PaddedRgbRows(c.Width, height, stride);
    GLuint name = UploadTexture(static_cast<GLushort>(c.Width), height, c.Format, buffer.data(),
                                GL_NEAREST, GL_NEAREST);
    ASSERT_NE(name, 0u);
    TexelImage image = ReadTexture(name);
    EXPECT_EQ(image.InternalFormat, 3);
    if (c.Width == 4) {
      ASSERT_EQ(image.Width, 4);
      ASSERT_EQ(image.Height, 4);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < c.Width; ++x) {
          const uint8_t* want = &buffer[y * stride + x * 3];
          const uint8_t* got = image.At(x, y);
          EXPECT_EQ(got[0], want[0]);
          EXPECT_EQ(got[1], want[1]);
          EXPECT_EQ(got[2], want[2]);
          EXPECT_EQ(got[3], 255);
        }
    } else {
      // GLU scales 5 to 4; a buffer read at 15 bytes a row would come out sheared. Compare with
      // GLU's own scaling of the same rows, packed.
      std::vector<uint8_t> packed;
      for (int y = 0; y < height; ++y)
        packed.insert(packed.end(), buffer.begin() + y * stride,
                      buffer.begin() + y * stride + c.Width * 3);
      std::vector<uint8_t> scaled(size_t(image.Width) * image.Height * 3);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      gluScaleImage(GL_RGB, c.Width, height, GL_UNSIGNED_BYTE, packed.data(), image.Width,
                    image.Height, GL_UNSIGNED_BYTE, scaled.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(image.At(x, y)[k], scaled[(size_t(y) * image.Width + x) * 3 + k])
                << "texel " << x << "," << y;
    }
  }
}

TEST_F(UploadTest, RgbaFormatReadsRowsAtWidthTimesFourWithInternalFormatRgba) {
  const int width = 4, height = 2;
  std::vector<uint8_t> buffer(width * height * 4);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 9 + 1);
  GLuint name = UploadTexture(width, height, GL_RGBA, buffer.data(), GL_NEAREST, GL_NEAREST);
  TexelImage image = ReadTexture(name);
  EXPECT_EQ(image.InternalFormat, GL_RGBA);
  ASSERT_EQ(image.Width, width);
  ASSERT_EQ(image.Height, height);
  EXPECT_EQ(image.Rgba, buffer);  // the first buffer row is the row at t = 0
}

TEST_F(UploadTest, SetsFiltersEnvironmentAndLeavesTheNewNameBoundWithAFullMipmapChain) {
  struct Case {
    GLenum Mag, Min;
  } cases[] = {{GL_LINEAR, GL_LINEAR},
               {GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR},
               {GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST}};
  std::vector<uint8_t> buffer(8 * 2 * 4, 0x80);
  GLuint previous = 0;
  for (const Case& c : cases) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    GLuint name = UploadTexture(8, 2, GL_RGBA, buffer.data(), c.Mag, c.Min);
    EXPECT_NE(name, previous) << "each call makes a new texture";
    previous = name;
    EXPECT_EQ(BoundTexture2D(), name);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_MAG_FILTER), static_cast<GLint>(c.Mag));
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_MIN_FILTER), static_cast<GLint>(c.Min));
    EXPECT_EQ(CountMipmapLevels(name), 4);  // 8x2, 4x1, 2x1, 1x1
  }
}

TEST_F(UploadTest, SidesThatAreNotPowersOfTwoAreScaledByGlu) {
  std::vector<uint8_t> buffer(16 * 5, 0x40);  // 3 x 5, three channels: stride 12
  GLuint name = UploadTexture(3, 5, GL_RGB, buffer.data(), GL_LINEAR, GL_LINEAR);
  ASSERT_NE(name, 0u);
  TexelImage image = ReadTexture(name);
  EXPECT_EQ(image.Width, 4);
  EXPECT_EQ(image.Height, 4);
  EXPECT_EQ(image.At(1, 1)[0], 0x40);
}

// --- Where GLU's own build gets the picture wrong --------------------------------------------

// The texture's levels as R, G, B, A bytes.
std::vector<TexelImage> AllLevels(GLuint Name) {
  std::vector<TexelImage> levels;
  for (int l = 0, count = CountMipmapLevels(Name); l < count; ++l)
    levels.push_back(ReadTexture(Name, l));
  return levels;
}

// Rows at the upload's stride, padding 0xEE; a gradient in every channel, or one colour.
std::vector<uint8_t> Picture(int W, int H, int Channels, bool Solid) {
  const size_t stride = (size_t(W) * Channels + 3) & ~size_t(3);
  std::vector<uint8_t> b(stride * H, 0xEE);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* p = &b[y * stride + size_t(x) * Channels];
      p[0] = Solid ? 200 : uint8_t(x * 255 / std::max(W - 1, 1));
      p[1] = Solid ? 100 : uint8_t(y * 255 / std::max(H - 1, 1));
      p[2] = Solid ? 50 : uint8_t(x * 37 + y * 11);
      if (Channels == 4) p[3] = Solid ? 222 : uint8_t(255 - x - y);
    }
  return b;
}

// What level 0 must be: gluScaleImage's result where GLU's filter blackens the top row (width
// not a power of two, height one); GLU's own level where it is right; for three
// channels where GLU shears a level it makes itself, the four-channel texture's colours (GLU
// filters each channel alike).
enum class Level0 {
  AsGluScaleImage,
  AsBefore,
  AsFourChannels
};

struct ShapeCase {
  int Width, Height;
  Level0 Rgb, Rgba;
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) {
  return os << c.Width << " x " << c.Height;
}

class UploadShapes : public GLTextureTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(UploadShapes, EveryLevelHoldsThePicture) {
  const ShapeCase& c = GetParam();
  for (bool solid : {false, true})
    for (int channels : {3, 4}) {
      SCOPED_TRACE(std::string(solid ? "solid" : "gradient") + ", channels " +
                   std::to_string(channels));
      const GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
      std::vector<uint8_t> buffer = Picture(c.Width, c.Height, channels, solid);
      GLuint name = UploadTexture(GLushort(c.Width), GLushort(c.Height), GLushort(format),
                                  buffer.data(), GL_NEAREST, GL_NEAREST);
      std::vector<TexelImage> got = AllLevels(name);
      ASSERT_FALSE(got.empty());
      GLint alignment = 0;
      glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
      EXPECT_EQ(alignment, 4) << "unpack alignment left changed";
      glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
      EXPECT_EQ(alignment, 4) << "pack alignment left changed";

      // Before: gluBuild2DMipmaps straight from the buffer.
      GLuint before = 0;
      glGenTextures(1, &before);
      glBindTexture(GL_TEXTURE_2D, before);
      gluBuild2DMipmaps(GL_TEXTURE_2D, channels == 4 ? GL_RGBA : 3, c.Width, c.Height, format,
                        GL_UNSIGNED_BYTE, buffer.data());
      std::vector<TexelImage> old = AllLevels(before);
      glDeleteTextures(1, &before);
      ASSERT_EQ(got.size(), old.size()) << "the full chain, as gluBuild2DMipmaps builds it";
      ASSERT_EQ(got[0].Width, old[0].Width) << "level 0 at the size GLU chooses";
      ASSERT_EQ(got[0].Height, old[0].Height);

      const TexelImage& level0 = got[0];
      switch (channels == 4 ? c.Rgba : c.Rgb) {
        case Level0::AsBefore: EXPECT_EQ(level0.Rgba, old[0].Rgba); break;
        case Level0::AsGluScaleImage: {
          std::vector<uint8_t> scaled(size_t(level0.Width) * level0.Height * channels);
          glPixelStorei(GL_PACK_ALIGNMENT, 1);
          gluScaleImage(format, c.Width, c.Height, GL_UNSIGNED_BYTE, buffer.data(), level0.Width,
                        level0.Height, GL_UNSIGNED_BYTE, scaled.data());
          glPixelStorei(GL_PACK_ALIGNMENT, 4);
          for (size_t i = 0; i < size_t(level0.Width) * level0.Height; ++i)
            for (int k = 0; k < channels; ++k)
              ASSERT_EQ(level0.Rgba[i * 4 + k], scaled[i * channels + k])
                  << "texel " << i << " channel " << k;
          EXPECT_NE(level0.Rgba, old[0].Rgba) << "GLU's own level 0 was wrong here";
          break;
        }
        case Level0::AsFourChannels: break;  // below, for every level
      }

      // Every level of a one-colour picture is that colour: no black or sheared row anywhere.
      if (solid) {
        for (size_t l = 0; l < got.size(); ++l)
          for (size_t i = 0; i < got[l].Rgba.size(); i += 4)
            ASSERT_TRUE(got[l].Rgba[i] == 200 && got[l].Rgba[i + 1] == 100 &&
                        got[l].Rgba[i + 2] == 50 &&
                        got[l].Rgba[i + 3] == (channels == 4 ? 222 : 255))
                << "level " << l << " texel " << i / 4;
      }

      // Three channels give the four-channel texture's colours at every level.
      if (channels == 3) {
        std::vector<uint8_t> rgba = Picture(c.Width, c.Height, 4, solid);
        GLuint four = UploadTexture(GLushort(c.Width), GLushort(c.Height), GL_RGBA, rgba.data(),
                                    GL_NEAREST, GL_NEAREST);
        std::vector<TexelImage> want = AllLevels(four);
        glDeleteTextures(1, &four);
        ASSERT_EQ(want.size(), got.size());
        for (size_t l = 0; l < got.size(); ++l)
          for (size_t i = 0; i < got[l].Rgba.size(); i += 4)
            ASSERT_TRUE(std::equal(&got[l].Rgba[i], &got[l].Rgba[i] + 3, &want[l].Rgba[i]))
                << "level " << l << " texel " << i / 4;
      }
      // The same pixels stored blue first, as GL_BGR / GL_BGRA: the same texels at every level,
      // through every repair.
      std::vector<uint8_t> stored = buffer;
      const size_t stride = (size_t(c.Width) * channels + 3) & ~size_t(3);
      for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
          std::swap(stored[y * stride + size_t(x) * channels],
                    stored[y * stride + size_t(x) * channels + 2]);
      GLuint bgr = UploadTexture(GLushort(c.Width), GLushort(c.Height),
                                 GLushort(channels == 4 ? GL_BGRA : GL_BGR), stored.data(),
                                 GL_NEAREST, GL_NEAREST);
      std::vector<TexelImage> fromBgr = AllLevels(bgr);
      glDeleteTextures(1, &bgr);
      ASSERT_EQ(fromBgr.size(), got.size());
      for (size_t l = 0; l < got.size(); ++l) {
        EXPECT_EQ(fromBgr[l].InternalFormat, got[l].InternalFormat) << "level " << l;
        EXPECT_EQ(fromBgr[l].Rgba, got[l].Rgba) << "stored order, level " << l;
      }
      glDeleteTextures(1, &name);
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
        // GLU's own build is right: the texture is what it always was.
        ShapeCase{640, 480, Level0::AsBefore, Level0::AsBefore},
        ShapeCase{4, 5, Level0::AsBefore, Level0::AsBefore},
        ShapeCase{5, 5, Level0::AsBefore, Level0::AsBefore},
        ShapeCase{64, 100, Level0::AsBefore, Level0::AsBefore},
        ShapeCase{256, 128, Level0::AsBefore, Level0::AsBefore},
        // Three channels, a level GLU makes itself 1 or 2 texels wide: sheared before.
        ShapeCase{1, 5, Level0::AsFourChannels, Level0::AsBefore},
        ShapeCase{2, 3, Level0::AsFourChannels, Level0::AsBefore},
        ShapeCase{4, 4, Level0::AsBefore, Level0::AsBefore},  // level 1, 2 x 2
        ShapeCase{2, 8, Level0::AsBefore, Level0::AsBefore}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) {
      return std::to_string(p.param.Width) + "x" + std::to_string(p.param.Height);
    });

TEST_F(UploadTest, ZeroWidthOrHeightUploadsNothingButStillGivesABoundName) {
  uint8_t pixel[4] = {1, 2, 3, 4};
  for (auto size : {std::pair<GLushort, GLushort>(0, 4), std::pair<GLushort, GLushort>(4, 0)}) {
    GLuint name = UploadTexture(size.first, size.second, GL_RGBA, pixel, GL_LINEAR, GL_NEAREST);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(BoundTexture2D(), name);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(CountMipmapLevels(name), 0);
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  }
}

}  // namespace
