// mipmaps_test.cpp - every level UploadTexture makes, against what real GLU makes of the same
// picture (gluBuild2DMipmaps of the rows packed at an alignment of 1, after gluScaleImage for a
// width that is not a power of two over a height that is): byte for byte, for powers of two and
// other sides, one texel wide or high, both channel counts and all four byte orders.
#include <GL/glu.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Mipmaps.h"
#include "OpenGLutils.h"
#include "TextureTestSupport.h"

namespace {

bool PowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

// Noise in every byte (rounding shows at every level), rows at the upload's stride, the padding
// 0xEE so that a read of it would show.
std::vector<uint8_t> NoisePicture(int W, int H, int Channels, size_t& Stride) {
  Stride = (size_t(W) * Channels + 3) & ~size_t(3);
  std::vector<uint8_t> b(Stride * size_t(H), 0xEE);
  uint32_t state = uint32_t(W) * 7919u + uint32_t(H) * 104729u + uint32_t(Channels);
  for (int y = 0; y < H; ++y)
    for (size_t i = 0; i < size_t(W) * Channels; ++i) {
      state = state * 1664525u + 1013904223u;
      b[size_t(y) * Stride + i] = uint8_t(state >> 24);
    }
  return b;
}

std::vector<TexelImage> AllLevels(GLuint Name) {
  std::vector<TexelImage> levels;
  for (int l = 0, count = CountMipmapLevels(Name); l < count; ++l)
    levels.push_back(ReadTexture(Name, l));
  return levels;
}

// Real GLU's texture of the picture, with the width repair where it applies.
std::vector<TexelImage> GluLevels(int W, int H, GLint InternalFormat, GLenum Format, int Channels,
                                  const std::vector<uint8_t>& Padded, size_t Stride) {
  std::vector<uint8_t> packed;
  for (int y = 0; y < H; ++y)
    packed.insert(packed.end(), Padded.begin() + long(size_t(y) * Stride),
                  Padded.begin() + long(size_t(y) * Stride + size_t(W) * Channels));
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  int w = W;
  if (!PowerOfTwo(W) && PowerOfTwo(H)) {
    // The width GLU's own build picks for level 0.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, W, H, Format, GL_UNSIGNED_BYTE,
                                packed.data()),
              0);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    std::vector<uint8_t> scaled(size_t(w) * size_t(H) * size_t(Channels));
    EXPECT_EQ(gluScaleImage(Format, W, H, GL_UNSIGNED_BYTE, packed.data(), w, H, GL_UNSIGNED_BYTE,
                            scaled.data()),
              0);
    packed.swap(scaled);
  }
  EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, w, H, Format, GL_UNSIGNED_BYTE,
                              packed.data()),
            0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<TexelImage> levels = AllLevels(name);
  glDeleteTextures(1, &name);
  return levels;
}

struct Shape {
  int Width, Height;
};

std::ostream& operator<<(std::ostream& os, const Shape& s) {
  return os << s.Width << " x " << s.Height;
}

class MipmapIdentity : public GLTextureTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(MipmapIdentity, EveryLevelIsGlusByteForByte) {
  const Shape& s = GetParam();
  struct Order {
    GLenum Format;
    int Channels;
    GLint InternalFormat;
  } orders[] = {{GL_RGB, 3, 3}, {GL_BGR, 3, 3}, {GL_RGBA, 4, GL_RGBA}, {GL_BGRA, 4, GL_RGBA}};
  for (const Order& o : orders) {
    SCOPED_TRACE("format " + std::to_string(o.Format));
    size_t stride = 0;
    std::vector<uint8_t> picture = NoisePicture(s.Width, s.Height, o.Channels, stride);
    std::vector<TexelImage> want =
        GluLevels(s.Width, s.Height, o.InternalFormat, o.Format, o.Channels, picture, stride);
    GLuint name = UploadTexture(GLushort(s.Width), GLushort(s.Height), GLushort(o.Format),
                                picture.data(), GL_LINEAR, GL_NEAREST);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST)
        << "the caller's filter after the build";
    EXPECT_EQ(TexParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    std::vector<TexelImage> got = AllLevels(name);
    glDeleteTextures(1, &name);
    ASSERT_EQ(got.size(), want.size()) << "number of levels";
    for (size_t l = 0; l < got.size(); ++l) {
      ASSERT_EQ(got[l].Width, want[l].Width) << "level " << l;
      ASSERT_EQ(got[l].Height, want[l].Height) << "level " << l;
      EXPECT_EQ(got[l].InternalFormat, want[l].InternalFormat) << "level " << l;
      ASSERT_EQ(got[l].Rgba, want[l].Rgba) << "level " << l;
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "unpack alignment left changed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Upload, MipmapIdentity,
    ::testing::Values(
        // Powers of two: the module's own build.
        Shape{1, 1}, Shape{2, 1}, Shape{1, 2}, Shape{2, 2}, Shape{4, 1}, Shape{1, 4}, Shape{64, 1},
        Shape{1, 128}, Shape{2, 8}, Shape{8, 2}, Shape{4, 4}, Shape{16, 4}, Shape{4, 32},
        Shape{32, 32}, Shape{128, 64}, Shape{256, 256}, Shape{1024, 8}, Shape{2, 512},
        // Width repaired by gluScaleImage to a power of two, then the own build below it.
        Shape{5, 4}, Shape{3, 8}, Shape{5, 1}, Shape{100, 64}, Shape{1280, 1024},
        // Rescaled by GLU, which keeps building these.
        Shape{5, 5}, Shape{4, 5}, Shape{2, 3}, Shape{640, 480}, Shape{64, 100}),
    [](const ::testing::TestParamInfo<Shape>& p) {
      return std::to_string(p.param.Width) + "x" + std::to_string(p.param.Height);
    });

// The halving on its own at the extremes of a byte: GLU's rounding, (a + b + c + d + 2) >> 2 in
// a block and (a + b) >> 1 along a line, where a sum that overflowed a byte or a lane would show.
TEST(HalveLevel, RoundsAsGluAtEveryByteValue) {
  for (unsigned channels : {3u, 4u}) {
    // 2 x 2 blocks: all four bytes one value v, or three at 255 and one at v.
    for (unsigned v = 0; v < 256; ++v) {
      std::vector<uint8_t> same(4 * channels, uint8_t(v)), dst(channels);
      HalveLevel(same.data(), 2, 2, 2 * channels, channels, dst.data());
      for (unsigned k = 0; k < channels; ++k) ASSERT_EQ(dst[k], v);
      std::vector<uint8_t> mixed(4 * channels, 255);
      mixed[channels + 1] = uint8_t(v);  // the second texel of the top row, second byte
      HalveLevel(mixed.data(), 2, 2, 2 * channels, channels, dst.data());
      ASSERT_EQ(dst[1], (255u * 3 + v + 2) >> 2) << "v " << v;
      // A line: (255 + v) >> 1 truncates.
      std::vector<uint8_t> line(2 * channels, 255);
      line[channels] = uint8_t(v);
      HalveLevel(line.data(), 2, 1, 2 * channels, channels, dst.data());
      ASSERT_EQ(dst[0], (255u + v) >> 1);
      HalveLevel(line.data(), 1, 2, channels, channels, dst.data());
      ASSERT_EQ(dst[0], (255u + v) >> 1);
    }
  }
}

}  // namespace
