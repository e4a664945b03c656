// jpeg_cmyk_test.cpp - four-component JPEGs (CMYK with and without Adobe's APP14 marker, YCCK)
// through ReadJpegTexture: a table of known pixels, and ImageMagick's profile-free decode.
#include <cstdlib>

#include "JpegMaker.h"
#include "OpenGLutils.h"
#include "TextureTestSupport.h"
#include "Vcl.h"

namespace {

class JpegCmykTest : public GLTextureTest {
 protected:
  void TearDown() override { InitJPEGDefaults(32); }
  TempDir Dir;
};

struct KnownPixel {
  uint8_t Stored[4];  // C, M, Y, K as an Adobe file stores them (255: no ink)
  uint8_t Rgb[3];
};

// Worked by hand: R = C' x K' / 255 rounded to nearest, and so on, C' the Adobe sample.
// clang-format off
const KnownPixel Known[] = {
    {{255, 255, 255, 255}, {255, 255, 255}},  // no ink: white
    {{255, 255, 255, 0}, {0, 0, 0}},          // full black
    {{255, 0, 0, 255}, {255, 0, 0}},          // magenta and yellow: red
    {{0, 255, 255, 255}, {0, 255, 255}},      // cyan
    {{255, 255, 255, 128}, {128, 128, 128}},  // half black
    {{128, 64, 200, 128}, {64, 32, 100}},     // 64.25, 32.12, 100.39
    {{10, 20, 30, 250}, {10, 20, 29}},        // 9.80, 19.61, 29.41
    {{200, 150, 100, 50}, {39, 29, 20}},      // 39.22, 29.41, 19.61
};
// clang-format on
constexpr int Block = 16;  // a YCCK file's largest MCU: each block's samples stay flat

// One flat Block x Block square per known pixel, side by side; Invert stores 255 - each sample
// (the form of a file without Adobe's marker).
std::vector<unsigned char> KnownSamples(bool Invert) {
  const int width = Block * int(std::size(Known));
  std::vector<unsigned char> samples;
  for (int y = 0; y < Block; ++y)
    for (int x = 0; x < width; ++x)
      for (uint8_t s : Known[x / Block].Stored) samples.push_back(Invert ? uint8_t(255 - s) : s);
  return samples;
}

TEST_F(JpegCmykTest, KnownPixelsComeOutAsABrowserShowsThemWithoutAProfile) {
  struct Kind {
    const char* Name;
    bool Ycck;
    bool Adobe;
    int Tolerance;  // YCCK passes through YCC and back, with libjpeg's rounding each way
  } kinds[] = {{"CMYK, Adobe marker", false, true, 0},
               {"CMYK, no Adobe marker (stored as ink)", false, false, 0},
               {"YCCK", true, true, 1}};
  const int width = Block * int(std::size(Known));
  for (const Kind& k : kinds)
    for (int screenDepth : {32, 8}) {
      SCOPED_TRACE(std::string(k.Name) + ", screen depth " + std::to_string(screenDepth));
      InitJPEGDefaults(screenDepth);  // CMYK pictures are never quantised
      const std::string path = Dir.Path("known.jpg");
      ASSERT_TRUE(WriteCmykJpeg(path, width, Block, KnownSamples(!k.Adobe), k.Ycck, k.Adobe));
      MessageBoxRecorder boxes;
      GLuint texture = 0;
      ASSERT_TRUE(LoadTextureImage(path, texture, GL_NEAREST, GL_NEAREST, false));
      EXPECT_TRUE(boxes.Boxes().empty());
      TexelImage got = ReadTexture(texture);
      ASSERT_EQ(got.Width, width);
      ASSERT_EQ(got.Height, Block);
      EXPECT_EQ(got.InternalFormat, GL_RGBA);
      for (int row = 0; row < Block; ++row)
        for (int x = 0; x < width; ++x) {
          const uint8_t* t = got.At(x, row);
          const uint8_t* want = Known[x / Block].Rgb;
          for (int c = 0; c < 3; ++c)
            ASSERT_LE(std::abs(int(t[c]) - int(want[c])), k.Tolerance)
                << "texel (" << x << ", row " << row << ") channel " << c << " is " << int(t[c])
                << ", want " << int(want[c]);
          ASSERT_EQ(t[3], 255);
        }
    }
}

// ImageMagick converts a CMYK JPEG without a profile the same naive way, in 16 bits, so its
// results may lie one step away from ours.
TEST_F(JpegCmykTest, SmoothRampsMatchImageMagickWithinOneStep) {
  for (RawJpegKind kind : {RawJpegKind::Cmyk, RawJpegKind::Ycck}) {
    SCOPED_TRACE(kind == RawJpegKind::Cmyk ? "CMYK" : "YCCK");
    const int w = 64, h = 32;
    const std::string path = Dir.Path("ramps.jpg");
    ASSERT_TRUE(WriteRawJpeg(path, w, h, kind));
    const std::string rgb = Dir.Path("ramps.rgb");
    ASSERT_EQ(RunCommand(std::string(CONVERT_PROGRAM) + " " + ShellQuote(path) +
                         " -depth 8 rgb:" + ShellQuote(rgb)),
              0);
    std::vector<uint8_t> reference = ReadBytes(rgb);
    ASSERT_EQ(reference.size(), size_t(w) * h * 3);

    for (bool resource : {false, true}) {
      std::string name = path;
      if (resource) {
        name = "Ramps.jpg";
        RegisterResourceCopy("Ramps", "JPEG", ReadBytes(path));
      }
      GLuint texture = 0;
      MessageBoxRecorder boxes;
      ASSERT_TRUE(LoadTextureImage(name, texture, GL_NEAREST, GL_NEAREST, resource));
      EXPECT_TRUE(boxes.Boxes().empty());
      TexelImage got = ReadTexture(texture);
      ASSERT_EQ(got.Width, w);
      ASSERT_EQ(got.Height, h);
      int worst = 0;
      for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 3; ++c)
            worst =
                std::max(worst, std::abs(int(got.At(x, row)[c]) -
                                         int(reference[(size_t(h - 1 - row) * w + x) * 3 + c])));
      EXPECT_LE(worst, 1) << (resource ? "resource" : "file");
    }
  }
}

}  // namespace
