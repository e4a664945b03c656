// orientation_test.cpp - EXIF orientation in JPEG (APP1), PNG (eXIf) and WebP (EXIF chunk):
// ReadImageInfo and DecodeImage report it, ApplyOrientation turns the picture upright as
// ImageMagick's -auto-orient does (for JPEG from the file's own EXIF, which ImageMagick reads;
// its PNG and WebP readers do not, so there -orient names the same orientation on the source),
// default options keep the stored rows, and broken EXIF blocks give 1 without a read outside
// them.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DecodeInPlace.h"
#include "Decoded.h"
#include "EncodePng.h"
#include "Exif.h"
#include "FormatFiles.h"
#include "OpenGLutils/Image.h"
#include "TestImages.h"

namespace {

using OpenGLutils::DecodeOptions;
using OpenGLutils::ImageFormat;
using OpenGLutils::ImageResult;

// ImageMagick's names of EXIF's orientations 1 to 8.
const char* const OrientationNames[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                        "LeftTop", "RightTop", "RightBottom", "LeftBottom"};

struct OrientationCase {
  ImageFormat Format;
  int Orientation;
  int Channels;  // of the source picture
  bool Little;   // the EXIF block's byte order
};

std::string NameOf(const OrientationCase& C) {
  return std::string(OpenGLutils::FormatName(C.Format)) + "_" + std::to_string(C.Orientation) +
         "_" + std::to_string(C.Channels) + (C.Little ? "_II" : "_MM");
}

void PrintTo(const OrientationCase& C, std::ostream* Out) { *Out << NameOf(C); }

std::vector<OrientationCase> OrientationCases() {
  std::vector<OrientationCase> List;
  for (int N = 1; N <= 8; ++N) {
    const bool Little = N % 2 == 0;
    List.push_back({ImageFormat::Jpeg, N, N % 3 == 0 ? 1 : 3, Little});
    List.push_back({ImageFormat::Png, N, N % 2 ? 4 : 3, Little});
    List.push_back({ImageFormat::Webp, N, N % 2 ? 3 : 4, !Little});
  }
  return List;
}

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

// Rows Height x RowBytes, bottom row first.
Bytes ReversedRows(const OpenGLutils::Image& P) {
  const size_t RowBytes = size_t(P.Width) * size_t(P.Channels);
  Bytes Out;
  for (int Row = P.Height - 1; Row >= 0; --Row)
    Out.insert(Out.end(), P.Pixels.begin() + long(Row * RowBytes),
               P.Pixels.begin() + long((Row + 1) * RowBytes));
  return Out;
}

TEST_P(Orientation, IsReportedAndAppliedAsImageMagickDoes) {
  const OrientationCase& C = GetParam();
  ScratchFolder Folder;
  const int Width = 11, Height = 6;  // no symmetry of the picture hides a wrong turn
  const Pixels8 Source = TestPicture(Width, Height, C.Channels);
  ASSERT_TRUE(WriteFile(Folder.Path("src.pam"), EncodePam(Source)));
  const Bytes Block = ExifBlock(unsigned(C.Orientation), C.Little);
  ASSERT_TRUE(WriteFile(Folder.Path("exif.bin"), Block));
  const std::string Src = Folder.Path("src.pam"), Plain = Folder.Path("plain"),
                    File = Folder.Path("file"), Ref = Folder.Path("ref.pam");
  const std::string Name = OrientationNames[C.Orientation - 1];
  std::string Reference;
  if (C.Format == ImageFormat::Jpeg) {
    ASSERT_TRUE(RunCommand("convert " + Src + " -strip -quality 90 jpg:" + Plain));
    ASSERT_TRUE(WriteFile(File, WithApp1(ReadFile(Plain), Block)));
    Reference = "convert " + File + " -auto-orient pam:" + Ref;
  } else {
    ASSERT_TRUE(
        WriteFile(Folder.Path("src.png"), EncodePng(Width, Height, C.Channels, Source.Samples)));
    if (C.Format == ImageFormat::Png) {
      ASSERT_TRUE(WriteFile(Plain, ReadFile(Folder.Path("src.png"))));
      ASSERT_TRUE(WriteFile(File, WithExifChunk(ReadFile(Plain), Block)));
    } else {
      ASSERT_TRUE(RunCommand("cwebp -quiet -lossless -exact " + Folder.Path("src.png") + " -o " +
                             Plain + " && webpmux -set exif " + Folder.Path("exif.bin") + " " +
                             Plain + " -o " + File + " >/dev/null 2>&1"));
    }
    Reference = "convert " + Src + " -orient " + Name + " -auto-orient pam:" + Ref;
  }
  ASSERT_TRUE(RunCommand(Reference)) << Reference;
  const Pixels8 Upright = ReadPam(ReadFile(Ref));
  ASSERT_GT(Upright.Width, 0);

  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(File);
  ASSERT_TRUE(Info) << Info.Message;
  EXPECT_EQ(Info.Info.Format, C.Format);
  EXPECT_EQ(Info.Info.Orientation, C.Orientation);
  EXPECT_EQ(Info.Info.Width, Width);
  EXPECT_EQ(Info.Info.Height, Height);

  // Default options: the stored rows, as the file without its EXIF decodes.
  const ImageResult AsStored = OpenGLutils::DecodeImage(File);
  const ImageResult Without = OpenGLutils::DecodeImage(Plain);
  ASSERT_TRUE(AsStored) << AsStored.Message;
  ASSERT_TRUE(Without) << Without.Message;
  EXPECT_EQ(AsStored.Picture.Orientation, C.Orientation);
  EXPECT_EQ(Without.Picture.Orientation, 1);
  EXPECT_EQ(AsStored.Picture.Width, Width);
  EXPECT_EQ(AsStored.Picture.Pixels, Without.Picture.Pixels);

  DecodeOptions Apply;
  Apply.ApplyOrientation = true;
  Apply.Channels = Upright.Channels;
  const ImageResult Turned = OpenGLutils::DecodeImage(File, Apply);
  ASSERT_TRUE(Turned) << Turned.Message;
  EXPECT_EQ(Turned.Picture.Orientation, 1);
  EXPECT_EQ(Turned.Picture.Width, C.Orientation >= 5 ? Height : Width);
  EXPECT_EQ(MaxDifference(Turned.Picture, Upright), 0)
      << Turned.Picture.Width << "x" << Turned.Picture.Height << "x" << Turned.Picture.Channels
      << " against " << Upright.Width << "x" << Upright.Height << "x" << Upright.Channels;

  // The flip comes after the turn: the upright picture's rows bottom first.
  const Bytes File8 = ReadFile(File);
  DecodeOptions Flipped = Apply;
  Flipped.FlipVertically = true;
  const ImageResult TurnedFlipped =
      OpenGLutils::DecodeImageFromMemory(File8.data(), File8.size(), Flipped);
  ASSERT_TRUE(TurnedFlipped) << TurnedFlipped.Message;
  EXPECT_TRUE(TurnedFlipped.Picture.BottomRowFirst);
  EXPECT_EQ(TurnedFlipped.Picture.Pixels, ReversedRows(Turned.Picture));
}

INSTANTIATE_TEST_SUITE_P(Exif, Orientation, ::testing::ValuesIn(OrientationCases()),
                         [](const ::testing::TestParamInfo<OrientationCase>& I) {
                           return NameOf(I.param);
                         });

Bytes RiffChunk(const char* Type, const Bytes& Payload) {
  Bytes Out(Type, Type + 4);
  for (int Shift = 0; Shift < 32; Shift += 8) Out.push_back(uint8_t(Payload.size() >> Shift));
  Out.insert(Out.end(), Payload.begin(), Payload.end());
  if (Payload.size() % 2) Out.push_back(0);
  return Out;
}

// A WebP whose EXIF chunk comes 2 MiB after its picture (an unknown chunk between): read from a
// file for its header alone, the chunks are stepped over to the EXIF chunk.
TEST(WebpOrientation, IsFoundPastTheChunksBeforeIt) {
  const Pixels8 P = TestPicture(5, 3, 3);
  uint8_t* Encoded = nullptr;
  const size_t Size = WebPEncodeLosslessRGB(P.Samples.data(), 5, 3, 15, &Encoded);
  ASSERT_GT(Size, size_t(12));
  const Bytes Still(Encoded + 12, Encoded + Size);  // the VP8L chunk
  WebPFree(Encoded);
  Bytes Body = {'W', 'E', 'B', 'P'};
  for (const Bytes& Part :
       {RiffChunk("VP8X", {0x08, 0, 0, 0, 4, 0, 0, 2, 0, 0}), Still,
        RiffChunk("JUNK", Bytes(size_t(2) << 20, 7)), RiffChunk("EXIF", ExifBlock(7, true))})
    Body.insert(Body.end(), Part.begin(), Part.end());
  Bytes File = {'R', 'I', 'F', 'F'};
  for (int Shift = 0; Shift < 32; Shift += 8) File.push_back(uint8_t(Body.size() >> Shift));
  File.insert(File.end(), Body.begin(), Body.end());
  ScratchFolder Folder;
  ASSERT_TRUE(WriteFile(Folder.Path("far.webp"), File));
  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Folder.Path("far.webp"));
  ASSERT_TRUE(Info) << Info.Message;
  EXPECT_EQ(Info.Info.Orientation, 7);
  DecodeOptions Apply;
  Apply.ApplyOrientation = true;
  const ImageResult R = OpenGLutils::DecodeImage(Folder.Path("far.webp"), Apply);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Picture.Width, 3);
  EXPECT_EQ(R.Picture.Height, 5);
  EXPECT_EQ(OpenGLutils::ReadImageInfoFromMemory(File.data(), File.size()).Info.Orientation, 7);
}

// APP1 segments that are not EXIF (XMP) are stepped over to the EXIF one; of two EXIF
// segments the first counts, as ImageMagick reads them.
TEST(JpegOrientation, IsTheFirstExifSegmentsAfterOtherApp1Segments) {
  const Bytes Plain = SolidJpeg(16, 8, 200, 40, 90, 90);
  const std::string Xmp = "http://ns.adobe.com/xap/1.0/";
  Bytes Segment = {0xFF, 0xE1, 0, uint8_t(Xmp.size() + 3)};
  Segment.insert(Segment.end(), Xmp.begin(), Xmp.end());
  Segment.push_back(0);
  const Bytes Exif6 = WithApp1(Plain, ExifBlock(6, true));
  Bytes XmpFirst(Plain.begin(), Plain.begin() + 2);
  XmpFirst.insert(XmpFirst.end(), Segment.begin(), Segment.end());
  XmpFirst.insert(XmpFirst.end(), Exif6.begin() + 2, Exif6.end());
  const Bytes TwoExif = WithApp1(Exif6, ExifBlock(3, false));  // 3 first, then 6
  ScratchFolder Folder;
  for (const auto& [File, Expected] : {std::pair<Bytes, int>{XmpFirst, 6}, {TwoExif, 3}}) {
    ASSERT_TRUE(WriteFile(Folder.Path("file.jpg"), File));
    EXPECT_EQ(OpenGLutils::ReadImageInfo(Folder.Path("file.jpg")).Info.Orientation, Expected);
    EXPECT_EQ(OpenGLutils::DecodeImageFromMemory(File.data(), File.size()).Picture.Orientation,
              Expected);
    ASSERT_TRUE(RunCommand("test \"$(identify -format '%[EXIF:Orientation]' " +
                           Folder.Path("file.jpg") + ")\" = " + std::to_string(Expected)));
  }
}

// Float pictures (no format carries both floats and EXIF, so the decoder's picture is made
// here) turn as the 8-bit ones, which the table above holds to ImageMagick's: the same samples
// as floats, each orientation, grey to RGBA, flipped or not.
// Float and 16-bit pictures turn as the 8-bit one of the same samples: the turn moves whole
// pixels of 4 and 2 bytes a sample (16-bit RGB: 6 bytes a pixel).
TEST(WideOrientation, TurnsAsTheEightBitPictureDoes) {
  const int Width = 5, Height = 3;
  for (int Channels = 1; Channels <= 4; ++Channels) {
    const Pixels8 P = TestPicture(Width, Height, Channels);
    std::vector<float> Floats(P.Samples.begin(), P.Samples.end());
    std::vector<uint16_t> Shorts(P.Samples.begin(), P.Samples.end());
    OpenGLutils::Core::Decoded Bytes8, Float, Short;
    for (OpenGLutils::Core::Decoded* D : {&Bytes8, &Float, &Short}) {
      D->Error = OpenGLutils::Status::Ok;
      D->Width = Width;
      D->Height = Height;
      D->BottomRowFirst = false;
      D->Order = Channels == 1   ? OpenGLutils::Core::Layout::Grey
                 : Channels == 2 ? OpenGLutils::Core::Layout::GreyAlpha
                 : Channels == 3 ? OpenGLutils::Core::Layout::Rgb
                                 : OpenGLutils::Core::Layout::Rgba;
    }
    Bytes8.Pixels = P.Samples.data();
    Bytes8.Stride = size_t(Width) * size_t(Channels);
    Float.Type = OpenGLutils::PixelType::Float;
    Float.Pixels = reinterpret_cast<const unsigned char*>(Floats.data());
    Float.Stride = size_t(Width) * size_t(Channels) * sizeof(float);
    Short.Type = OpenGLutils::PixelType::UnsignedShort;
    Short.Pixels = reinterpret_cast<const unsigned char*>(Shorts.data());
    Short.Stride = size_t(Width) * size_t(Channels) * sizeof(uint16_t);
    for (int N = 1; N <= 8; ++N)
      for (const bool Flip : {false, true}) {
        Bytes8.Orientation = Float.Orientation = Short.Orientation = N;
        DecodeOptions Apply;
        Apply.ApplyOrientation = true;
        Apply.FlipVertically = Flip;
        Apply.Type = OpenGLutils::SampleType::Native;
        OpenGLutils::Image From8, FromFloat, FromShort;
        ASSERT_EQ(OpenGLutils::Detail::ToImage(Bytes8, Apply, From8), OpenGLutils::Status::Ok);
        ASSERT_EQ(OpenGLutils::Detail::ToImage(Float, Apply, FromFloat), OpenGLutils::Status::Ok);
        ASSERT_EQ(OpenGLutils::Detail::ToImage(Short, Apply, FromShort), OpenGLutils::Status::Ok);
        EXPECT_EQ(FromFloat.Width, From8.Width);
        EXPECT_EQ(FromShort.Width, From8.Width);
        EXPECT_EQ(FromFloat.Orientation, 1);
        EXPECT_EQ(FromShort.Orientation, 1);
        ASSERT_EQ(FromFloat.Pixels.size(), From8.Pixels.size() * sizeof(float));
        ASSERT_EQ(FromShort.Pixels.size(), From8.Pixels.size() * sizeof(uint16_t));
        const float* TurnedFloats = reinterpret_cast<const float*>(FromFloat.Pixels.data());
        const uint16_t* TurnedShorts = reinterpret_cast<const uint16_t*>(FromShort.Pixels.data());
        const size_t Count = From8.Pixels.size();
        EXPECT_EQ(std::vector<float>(TurnedFloats, TurnedFloats + Count),
                  std::vector<float>(From8.Pixels.begin(), From8.Pixels.end()))
            << Channels << " channels, orientation " << N << ", flip " << Flip;
        EXPECT_EQ(std::vector<uint16_t>(TurnedShorts, TurnedShorts + Count),
                  std::vector<uint16_t>(From8.Pixels.begin(), From8.Pixels.end()))
            << Channels << " channels, orientation " << N << ", flip " << Flip;
      }
  }
}

// Blocks that break TIFF's rules, each read from a buffer of its exact size (so that the address
// sanitizer sees any read past it): 1, whatever the block claims.
struct HostileCase {
  std::string Name;
  Bytes Block;
};

Bytes Edited(Bytes B, size_t At, std::initializer_list<uint8_t> Values) {
  if (B.size() < At + Values.size()) B.resize(At + Values.size(), 0);
  for (const uint8_t V : Values) B[At++] = V;
  return B;
}

std::vector<HostileCase> HostileCases() {
  const Bytes Good = ExifBlock(6, false);  // big-endian: the offsets read as written below
  Bytes Looping = Good;
  Looping[23] = 0x13;                           // the orientation's tag changed: IFD0 holds none...
  Looping = Edited(Looping, 34, {0, 0, 0, 8});  // ...and names itself as the next IFD
  return {
      {"empty", {}},
      {"exif_prefix_alone", {'E', 'x', 'i', 'f', 0, 0}},
      {"header_cut", Bytes(Good.begin(), Good.begin() + 7)},
      {"unknown_byte_order", Edited(Good, 0, {'I', 'M'})},
      {"not_42", Edited(Good, 2, {0, 43})},
      {"ifd_past_the_end", Edited(Good, 4, {0xFF, 0xFF, 0xFF, 0xF0})},
      {"ifd_at_the_last_byte", Edited(Good, 4, {0, 0, 0, uint8_t(Good.size() - 1)})},
      {"ifd_count_beyond_the_block",
       Edited(Bytes(Good.begin(), Good.begin() + 22), 8, {0xFF, 0xFF})},
      {"entry_cut_in_its_value", Bytes(Good.begin(), Good.begin() + 31)},
      {"orientation_0", Edited(Good, 30, {0, 0})},
      {"orientation_9", Edited(Good, 30, {0, 9})},
      {"orientation_long", Edited(Good, 24, {0, 4})},
      {"orientation_count_0", Edited(Good, 26, {0, 0, 0, 0})},
      {"next_ifd_loops_to_itself", Looping},
  };
}

void PrintTo(const HostileCase& C, std::ostream* Out) { *Out << C.Name; }

class HostileExif : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileExif, GivesOneFromTheReaderAndEachCodec) {
  const HostileCase& C = GetParam();
  const Bytes Exact(C.Block);
  EXPECT_EQ(
      OpenGLutils::Core::ExifOrientation(Exact.empty() ? nullptr : Exact.data(), Exact.size()), 1);
  Bytes Prefixed = {'E', 'x', 'i', 'f', 0, 0};
  Prefixed.insert(Prefixed.end(), C.Block.begin(), C.Block.end());
  EXPECT_EQ(OpenGLutils::Core::ExifOrientation(Prefixed.data(), Prefixed.size()), 1);
  // Through the codecs: the picture decodes as without the block.
  const Pixels8 P = TestPicture(5, 3, 3);
  const Bytes Png = EncodePng(5, 3, 3, P.Samples);
  const Bytes Jpeg = SolidJpeg(16, 8, 200, 40, 90, 90);
  for (const auto& [Plain, File] : {std::pair<Bytes, Bytes>{Png, WithExifChunk(Png, C.Block)},
                                    std::pair<Bytes, Bytes>{Jpeg, WithApp1(Jpeg, C.Block)}}) {
    const OpenGLutils::InfoResult Info =
        OpenGLutils::ReadImageInfoFromMemory(File.data(), File.size());
    ASSERT_TRUE(Info) << Info.Message;
    EXPECT_EQ(Info.Info.Orientation, 1);
    DecodeOptions Apply;
    Apply.ApplyOrientation = true;
    const ImageResult R = OpenGLutils::DecodeImageFromMemory(File.data(), File.size(), Apply);
    const ImageResult Expected = OpenGLutils::DecodeImageFromMemory(Plain.data(), Plain.size());
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Picture.Orientation, 1);
    EXPECT_EQ(R.Picture.Pixels, Expected.Picture.Pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, HostileExif, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& I) {
                           return I.param.Name;
                         });

// The good block read whole gives its orientation, cut anywhere short of its value gives 1.
TEST(ExifReader, ACutBlockGivesOneUpToTheValuesLastByte) {
  for (const bool Little : {false, true}) {
    const Bytes Whole = ExifBlock(8, Little);
    EXPECT_EQ(OpenGLutils::Core::ExifOrientation(Whole.data(), Whole.size()), 8);
    for (size_t Length = 0; Length < 22 + 12; ++Length) {
      const Bytes Cut(Whole.begin(), Whole.begin() + long(Length));
      EXPECT_EQ(OpenGLutils::Core::ExifOrientation(Cut.empty() ? nullptr : Cut.data(), Length), 1)
          << Length << (Little ? " II" : " MM");
    }
  }
}

}  // namespace
