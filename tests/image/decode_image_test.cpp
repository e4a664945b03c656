// decode_image_test.cpp - DecodeImage and ReadImageInfo without any GL context: the format from
// the bytes whatever the name, the same picture from a file and from memory, the caller's
// channels, row order and premultiplied alpha, and every failure a Status with a Message.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenGLutils/Image.h"
#include "ReaderTestSupport.h"
#include "TestImages.h"

namespace {

using OpenGLutils::DecodeImage;
using OpenGLutils::DecodeImageFromMemory;
using OpenGLutils::DecodeOptions;
using OpenGLutils::ImageFormat;
using OpenGLutils::ImageResult;
using OpenGLutils::Status;

// The picture's rows top first (Picture keeps the bottom row first), packed.
Bytes TopFirst(const Picture& P) {
  Bytes Rows;
  const size_t RowBytes = size_t(P.Width) * P.Channels;
  for (int Row = P.Height - 1; Row >= 0; --Row)
    Rows.insert(Rows.end(), P.Pixels.begin() + Row * RowBytes,
                P.Pixels.begin() + (Row + 1) * RowBytes);
  return Rows;
}

struct FormatCase {
  std::string Name;
  ImageFormat Format;
  Bytes File;
  Picture Expected;  // bottom row first, as the reader suites keep it
};

std::vector<FormatCase> FormatCases() {
  std::vector<FormatCase> Cases;
  const Picture Rgb = NoisePicture(5, 3, 3, 11);
  const Picture Rgba = NoisePicture(4, 3, 4, 12);
  BmpFields Bmp;
  Bmp.Width = Rgb.Width;
  Bmp.Height = Rgb.Height;
  Cases.push_back({"Bmp24", ImageFormat::Bmp, BmpFile(Bmp, {}, BmpBlock(Rgb, 0)), Rgb});
  Bmp.Height = -Rgb.Height;
  Cases.push_back(
      {"Bmp24TopDown", ImageFormat::Bmp, BmpFile(Bmp, {}, BmpBlock(Rgb, 0, true)), Rgb});
  TgaFields Tga;
  Tga.Width = uint16_t(Rgba.Width);
  Tga.Height = uint16_t(Rgba.Height);
  Tga.Depth = 32;
  Tga.Descriptor = TgaTopDown | 8;
  Cases.push_back({"Tga32TopDown", ImageFormat::Tga,
                   TgaFile(Tga, TgaStoredPixels(Rgba, Tga.Descriptor)), Rgba});
  Cases.push_back({"PngRgb", ImageFormat::Png, PngFile(Rgb), Rgb});
  Cases.push_back({"PngRgba", ImageFormat::Png, PngFile(Rgba), Rgba});
  return Cases;
}

class DecodeImageFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeImageFormats, GiveThePictureTopRowFirstFromFileAndMemory) {
  const FormatCase& Case = GetParam();
  TempDir Dir;
  // A name that says nothing of the format: the bytes decide.
  const std::string Path = Dir.Path("picture.dat");
  ASSERT_TRUE(WriteImageFile(Path, Case.File));
  const ImageResult FromFile = DecodeImage(Path);
  const ImageResult FromMemory = DecodeImageFromMemory(Case.File.data(), Case.File.size());
  for (const ImageResult* R : {&FromFile, &FromMemory}) {
    ASSERT_TRUE(*R) << R->Message;
    EXPECT_EQ(R->Format, Case.Format);
    EXPECT_TRUE(R->Message.empty());
    EXPECT_EQ(R->Picture.Width, Case.Expected.Width);
    EXPECT_EQ(R->Picture.Height, Case.Expected.Height);
    EXPECT_EQ(R->Picture.Channels, Case.Expected.Channels);
    EXPECT_FALSE(R->Picture.BottomRowFirst);
    EXPECT_EQ(R->Picture.Pixels, TopFirst(Case.Expected));
  }
  // Flipped: the rows bottom first, as the picture's texture rows run.
  DecodeOptions Flip;
  Flip.FlipVertically = true;
  const ImageResult Flipped = DecodeImageFromMemory(Case.File.data(), Case.File.size(), Flip);
  ASSERT_TRUE(Flipped) << Flipped.Message;
  EXPECT_TRUE(Flipped.Picture.BottomRowFirst);
  EXPECT_EQ(Flipped.Picture.Pixels, Case.Expected.Pixels);

  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Path);
  ASSERT_TRUE(Info) << Info.Message;
  EXPECT_EQ(Info.Info.Format, Case.Format);
  EXPECT_EQ(Info.Info.Width, Case.Expected.Width);
  EXPECT_EQ(Info.Info.Height, Case.Expected.Height);
  EXPECT_EQ(Info.Info.Channels, Case.Expected.Channels);
}

INSTANTIATE_TEST_SUITE_P(All, DecodeImageFormats, ::testing::ValuesIn(FormatCases()),
                         [](const auto& Info) { return Info.param.Name; });

// Channels asked for, from a 2 x 1 RGBA picture: (10, 200, 30, 128) and (255, 0, 0, 0).
TEST(DecodeImageOptions, ConvertChannelsAndPremultiply) {
  Picture P;
  P.Width = 2;
  P.Height = 1;
  P.Channels = 4;
  P.Pixels = {10, 200, 30, 128, 255, 0, 0, 0};
  const Bytes File = PngFile(P);
  struct Case {
    int Channels;
    bool Premultiply;
    Bytes Expected;
  };
  const auto Grey = [](int R, int G, int B) {
    return uint8_t((77 * R + 150 * G + 29 * B + 128) >> 8);
  };
  const Case Cases[] = {
      {0, false, {10, 200, 30, 128, 255, 0, 0, 0}},
      {3, false, {10, 200, 30, 255, 0, 0}},
      {1, false, {Grey(10, 200, 30), Grey(255, 0, 0)}},
      {2, false, {Grey(10, 200, 30), 128, Grey(255, 0, 0), 0}},
      {4, true, {5, 100, 15, 128, 0, 0, 0, 0}},
  };
  for (const Case& C : Cases) {
    DecodeOptions Options;
    Options.Channels = C.Channels;
    Options.PremultiplyAlpha = C.Premultiply;
    const ImageResult R = DecodeImageFromMemory(File.data(), File.size(), Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Picture.Channels, C.Channels ? C.Channels : 4);
    EXPECT_EQ(R.Picture.Pixels, C.Expected) << "Channels " << C.Channels;
  }
  // Alpha added where the image has none.
  Picture Rgb = P;
  Rgb.Channels = 3;
  Rgb.Pixels = {1, 2, 3, 4, 5, 6};
  const Bytes RgbFile = PngFile(Rgb);
  DecodeOptions Four;
  Four.Channels = 4;
  const ImageResult R = DecodeImageFromMemory(RgbFile.data(), RgbFile.size(), Four);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Picture.Pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

// Grey and premultiplied alpha round to the nearest, halves up: pixels whose exact values sit
// at or beside a half, (1, 127, 255, 128) (premultiplied 0.502, 63.75, 128), pure blue 128 (grey
// 14.5) and 75 (grey 8.496).
TEST(DecodeImageOptions, GreyAndPremultipliedAlphaRoundToTheNearest) {
  Picture P;
  P.Width = 3;
  P.Height = 1;
  P.Channels = 4;
  P.Pixels = {1, 127, 255, 128, 0, 0, 128, 255, 0, 0, 75, 255};
  const Bytes File = PngFile(P);
  struct Case {
    int Channels;
    bool Premultiply;
    Bytes Expected;
  };
  const Case Cases[] = {
      {4, true, {1, 64, 128, 128, 0, 0, 128, 255, 0, 0, 75, 255}},
      {1, false, {104, 15, 8}},
      {2, true, {52, 128, 15, 255, 8, 255}},
  };
  for (const Case& C : Cases) {
    DecodeOptions Options;
    Options.Channels = C.Channels;
    Options.PremultiplyAlpha = C.Premultiply;
    const ImageResult R = DecodeImageFromMemory(File.data(), File.size(), Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Picture.Pixels, C.Expected)
        << "Channels " << C.Channels << (C.Premultiply ? ", premultiplied" : "");
  }
}

// A grey JPEG is libjpeg's exact decode, one channel: every sample of a flat grey picture is the
// grey itself (the classic reader's 236-level quantiser would move 101 to a neighbouring level).
TEST(DecodeImageJpeg, GreyIsOneChannelOfLibjpegsOwnSamples) {
  JpegRequest Request;
  Request.Width = 16;
  Request.Height = 8;
  Request.Components = 1;
  Request.Input = JpegColour::Gray;
  Request.Quality = 100;
  const std::vector<uint8_t> Samples(16 * 8, 101);
  const std::vector<uint8_t> File = EncodeJpeg(Request, Samples.data());
  ASSERT_FALSE(File.empty());
  const ImageResult R = DecodeImageFromMemory(File.data(), File.size());
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Format, ImageFormat::Jpeg);
  EXPECT_EQ(R.Picture.Channels, 1);
  EXPECT_EQ(R.Picture.Pixels, Samples);
}

TEST(DecodeImageFailures, EachHasItsStatusAndAMessage) {
  TempDir Dir;
  const Bytes Png = PngFile(NoisePicture(4, 4, 3, 5));
  struct Case {
    const char* Name;
    Bytes Data;
    Status Expected;
  };
  const Case Cases[] = {
      {"Empty", {}, Status::UnknownFormat},
      {"Text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
       Status::UnknownFormat},
      {"PngCutInItsData", Bytes(Png.begin(), Png.begin() + long(Png.size()) - 20), Status::Corrupt},
  };
  for (const Case& C : Cases) {
    const ImageResult R = DecodeImageFromMemory(C.Data.data(), C.Data.size());
    EXPECT_FALSE(R) << C.Name;
    EXPECT_EQ(R.Error, C.Expected) << C.Name << ": " << OpenGLutils::StatusName(R.Error);
    EXPECT_FALSE(R.Message.empty()) << C.Name;
    EXPECT_TRUE(R.Picture.Pixels.empty()) << C.Name;
  }
  const ImageResult Missing = DecodeImage(Dir.Path("none.png"));
  EXPECT_EQ(Missing.Error, Status::NotFound);
  EXPECT_NE(Missing.Message.find("none.png"), std::string::npos) << Missing.Message;
  EXPECT_EQ(DecodeImage(Dir.Dir()).Error, Status::ReadFailed);  // a directory
  DecodeOptions Five;
  Five.Channels = 5;
  EXPECT_EQ(DecodeImageFromMemory(Png.data(), Png.size(), Five).Error, Status::Unsupported);
  EXPECT_FALSE(DecodeImageFromMemory(nullptr, 4));
  EXPECT_FALSE(ImageResult());
  EXPECT_FALSE(OpenGLutils::InfoResult());
}

// Every format's name as the messages and decode_info give it; "unknown" for none.
TEST(DecodeImageFormatName, EachFormatHasItsName) {
  const struct {
    ImageFormat Format;
    const char* Name;
  } Cases[] = {
      {ImageFormat::Unknown, "unknown"},
      {ImageFormat::Bmp, "BMP"},
      {ImageFormat::Jpeg, "JPEG"},
      {ImageFormat::Png, "PNG"},
      {ImageFormat::Tga, "TGA"},
      {ImageFormat::Hdr, "Radiance HDR"},
      {ImageFormat::Pfm, "PFM"},
      {ImageFormat::Pnm, "PNM"},
      {ImageFormat::Qoi, "QOI"},
      {ImageFormat::Gif, "GIF"},
      {ImageFormat::Webp, "WebP"},
      {ImageFormat::Dds, "DDS"},
      {ImageFormat::Ktx, "KTX"},
      {ImageFormat::Ktx2, "KTX2"},
      {static_cast<ImageFormat>(int(ImageFormat::Ktx2) + 1), "unknown"},
  };
  for (const auto& C : Cases)
    EXPECT_STREQ(OpenGLutils::FormatName(C.Format), C.Name) << int(C.Format);
}

}  // namespace
