// upload_test.cpp - UploadTexture against a real Mesa context: formats, row strides, the texture
// environment, filters, the name left bound, empty images.
#include <GL/glu.h>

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
  } cases[] = {{GL_RGB, 4}, {0, 4}, {GL_BGR, 4}, {GL_LUMINANCE, 4}, {GL_RGB, 5}};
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
        packed.insert(packed.end(), buffer.begin() + y * stride, buffer.begin() + y * stride + c.Width * 3);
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
  } cases[] = {{GL_LINEAR, GL_LINEAR}, {GL_NEAREST, GL_LINEAR_MIPMAP_LINEAR}, {GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST}};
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
