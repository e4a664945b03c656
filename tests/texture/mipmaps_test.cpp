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

using OpenGLutils::Detail::HalveLevel;

bool PowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

// Noise in every byte (rounding shows at every level), rows at the upload's stride, the padding
// 0xEE so that a read of it would show.
std::vector<uint8_t> NoisePicture(int W, int H, int Channels, size_t& Stride) {
  Stride = (size_t(W) * Channels + 3) & ~size_t(3);
  std::vector<uint8_t> B(Stride * size_t(H), 0xEE);
  uint32_t State = uint32_t(W) * 7919u + uint32_t(H) * 104729u + uint32_t(Channels);
  for (int Y = 0; Y < H; ++Y)
    for (size_t I = 0; I < size_t(W) * Channels; ++I) {
      State = State * 1664525u + 1013904223u;
      B[size_t(Y) * Stride + I] = uint8_t(State >> 24);
    }
  return B;
}

std::vector<TexelImage> AllLevels(GLuint Name) {
  std::vector<TexelImage> Levels;
  for (int L = 0, Count = CountMipmapLevels(Name); L < Count; ++L)
    Levels.push_back(ReadTexture(Name, L));
  return Levels;
}

// Real GLU's texture of the picture, with the width repair where it applies.
std::vector<TexelImage> GluLevels(int W, int H, GLint InternalFormat, GLenum Format, int Channels,
                                  const std::vector<uint8_t>& Padded, size_t Stride) {
  std::vector<uint8_t> Packed;
  for (int Y = 0; Y < H; ++Y)
    Packed.insert(Packed.end(), Padded.begin() + long(size_t(Y) * Stride),
                  Padded.begin() + long(size_t(Y) * Stride + size_t(W) * Channels));
  GLuint Name = 0;
  glGenTextures(1, &Name);
  glBindTexture(GL_TEXTURE_2D, Name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  int Level0Width = W;
  if (!PowerOfTwo(W) && PowerOfTwo(H)) {
    // The width GLU's own build picks for level 0.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, W, H, Format, GL_UNSIGNED_BYTE,
                                Packed.data()),
              0);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Level0Width);
    std::vector<uint8_t> Scaled(size_t(Level0Width) * size_t(H) * size_t(Channels));
    EXPECT_EQ(gluScaleImage(Format, W, H, GL_UNSIGNED_BYTE, Packed.data(), Level0Width, H,
                            GL_UNSIGNED_BYTE, Scaled.data()),
              0);
    Packed.swap(Scaled);
  }
  EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, InternalFormat, Level0Width, H, Format,
                              GL_UNSIGNED_BYTE, Packed.data()),
            0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<TexelImage> Levels = AllLevels(Name);
  glDeleteTextures(1, &Name);
  return Levels;
}

struct Shape {
  int Width, Height;
};

std::ostream& operator<<(std::ostream& Os, const Shape& S) {
  return Os << S.Width << " x " << S.Height;
}

class MipmapIdentity : public GLTextureTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(MipmapIdentity, EveryLevelIsGlusByteForByte) {
  const Shape& S = GetParam();
  struct Order {
    GLenum Format;
    int Channels;
    GLint InternalFormat;
  } Orders[] = {{GL_RGB, 3, 3}, {GL_BGR, 3, 3}, {GL_RGBA, 4, GL_RGBA}, {GL_BGRA, 4, GL_RGBA}};
  for (const Order& O : Orders) {
    SCOPED_TRACE("format " + std::to_string(O.Format));
    size_t Stride = 0;
    std::vector<uint8_t> Picture = NoisePicture(S.Width, S.Height, O.Channels, Stride);
    std::vector<TexelImage> Want =
        GluLevels(S.Width, S.Height, O.InternalFormat, O.Format, O.Channels, Picture, Stride);
    GLuint Name = UploadTexture(GLushort(S.Width), GLushort(S.Height), GLushort(O.Format),
                                Picture.data(), GL_LINEAR, GL_NEAREST);
    ASSERT_NE(Name, 0u);
    EXPECT_EQ(TexParameter(Name, GL_TEXTURE_MIN_FILTER), GL_NEAREST)
        << "the caller's filter after the build";
    EXPECT_EQ(TexParameter(Name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    std::vector<TexelImage> Got = AllLevels(Name);
    glDeleteTextures(1, &Name);
    ASSERT_EQ(Got.size(), Want.size()) << "number of levels";
    for (size_t L = 0; L < Got.size(); ++L) {
      ASSERT_EQ(Got[L].Width, Want[L].Width) << "level " << L;
      ASSERT_EQ(Got[L].Height, Want[L].Height) << "level " << L;
      EXPECT_EQ(Got[L].InternalFormat, Want[L].InternalFormat) << "level " << L;
      ASSERT_EQ(Got[L].Rgba, Want[L].Rgba) << "level " << L;
    }
    GLint Alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &Alignment);
    EXPECT_EQ(Alignment, 4) << "unpack alignment left changed";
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
  for (unsigned Channels : {3u, 4u}) {
    // 2 x 2 blocks: all four bytes one value v, or three at 255 and one at v.
    for (unsigned V = 0; V < 256; ++V) {
      std::vector<uint8_t> Same(4 * Channels, uint8_t(V)), Dst(Channels);
      HalveLevel(Same.data(), 2, 2, 2 * Channels, Channels, Dst.data());
      for (unsigned K = 0; K < Channels; ++K) ASSERT_EQ(Dst[K], V);
      std::vector<uint8_t> Mixed(4 * Channels, 255);
      Mixed[Channels + 1] = uint8_t(V);  // the second texel of the top row, second byte
      HalveLevel(Mixed.data(), 2, 2, 2 * Channels, Channels, Dst.data());
      ASSERT_EQ(Dst[1], (255u * 3 + V + 2) >> 2) << "v " << V;
      // A line: (255 + v) >> 1 truncates.
      std::vector<uint8_t> Line(2 * Channels, 255);
      Line[Channels] = uint8_t(V);
      HalveLevel(Line.data(), 2, 1, 2 * Channels, Channels, Dst.data());
      ASSERT_EQ(Dst[0], (255u + V) >> 1);
      HalveLevel(Line.data(), 1, 2, Channels, Channels, Dst.data());
      ASSERT_EQ(Dst[0], (255u + V) >> 1);
    }
  }
}

}  // namespace
