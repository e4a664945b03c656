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
  const int Width = Block * int(std::size(Known));
  std::vector<unsigned char> Samples;
  for (int Y = 0; Y < Block; ++Y)
    for (int X = 0; X < Width; ++X)
      for (uint8_t S : Known[X / Block].Stored) Samples.push_back(Invert ? uint8_t(255 - S) : S);
  return Samples;
}

TEST_F(JpegCmykTest, KnownPixelsComeOutAsABrowserShowsThemWithoutAProfile) {
  struct Kind {
    const char* Name;
    bool Ycck;
    bool Adobe;
    int Tolerance;  // YCCK passes through YCC and back, with libjpeg's rounding each way
  } Kinds[] = {{"CMYK, Adobe marker", false, true, 0},
               {"CMYK, no Adobe marker (stored as ink)", false, false, 0},
               {"YCCK", true, true, 1}};
  const int Width = Block * int(std::size(Known));
  for (const Kind& K : Kinds)
    for (int ScreenDepth : {32, 8}) {
      SCOPED_TRACE(std::string(K.Name) + ", screen depth " + std::to_string(ScreenDepth));
      InitJPEGDefaults(ScreenDepth);  // CMYK pictures are never quantised
      const std::string Path = Dir.Path("known.jpg");
      ASSERT_TRUE(WriteCmykJpeg(Path, Width, Block, KnownSamples(!K.Adobe), K.Ycck, K.Adobe));
      MessageBoxRecorder Boxes;
      GLuint Texture = 0;
      ASSERT_TRUE(LoadTextureImage(Path, Texture, GL_NEAREST, GL_NEAREST, false));
      EXPECT_TRUE(Boxes.Boxes().empty());
      TexelImage Got = ReadTexture(Texture);
      ASSERT_EQ(Got.Width, Width);
      ASSERT_EQ(Got.Height, Block);
      EXPECT_EQ(Got.InternalFormat, GL_RGBA);
      for (int Row = 0; Row < Block; ++Row)
        for (int X = 0; X < Width; ++X) {
          const uint8_t* T = Got.At(X, Row);
          const uint8_t* Want = Known[X / Block].Rgb;
          for (int C = 0; C < 3; ++C)
            ASSERT_LE(std::abs(int(T[C]) - int(Want[C])), K.Tolerance)
                << "texel (" << X << ", row " << Row << ") channel " << C << " is " << int(T[C])
                << ", want " << int(Want[C]);
          ASSERT_EQ(T[3], 255);
        }
    }
}

// ImageMagick converts a CMYK JPEG without a profile the same naive way, in 16 bits, so its
// results may lie one step away from ours.
TEST_F(JpegCmykTest, SmoothRampsMatchImageMagickWithinOneStep) {
  for (RawJpegKind Kind : {RawJpegKind::Cmyk, RawJpegKind::Ycck}) {
    SCOPED_TRACE(Kind == RawJpegKind::Cmyk ? "CMYK" : "YCCK");
    const int W = 64, H = 32;
    const std::string Path = Dir.Path("ramps.jpg");
    ASSERT_TRUE(WriteRawJpeg(Path, W, H, Kind));
    const std::string Rgb = Dir.Path("ramps.rgb");
    ASSERT_EQ(RunCommand(std::string(CONVERT_PROGRAM) + " " + ShellQuote(Path) +
                         " -depth 8 rgb:" + ShellQuote(Rgb)),
              0);
    std::vector<uint8_t> Reference = ReadBytes(Rgb);
    ASSERT_EQ(Reference.size(), size_t(W) * H * 3);

    for (bool Resource : {false, true}) {
      std::string Name = Path;
      if (Resource) {
        Name = "Ramps.jpg";
        RegisterResourceCopy("Ramps", "JPEG", ReadBytes(Path));
      }
      GLuint Texture = 0;
      MessageBoxRecorder Boxes;
      ASSERT_TRUE(LoadTextureImage(Name, Texture, GL_NEAREST, GL_NEAREST, Resource));
      EXPECT_TRUE(Boxes.Boxes().empty());
      TexelImage Got = ReadTexture(Texture);
      ASSERT_EQ(Got.Width, W);
      ASSERT_EQ(Got.Height, H);
      int Worst = 0;
      for (int Row = 0; Row < H; ++Row)
        for (int X = 0; X < W; ++X)
          for (int C = 0; C < 3; ++C)
            Worst =
                std::max(Worst, std::abs(int(Got.At(X, Row)[C]) -
                                         int(Reference[(size_t(H - 1 - Row) * W + X) * 3 + C])));
      EXPECT_LE(Worst, 1) << (Resource ? "resource" : "file");
    }
  }
}

}  // namespace
