// pixel_types_test.cpp - DecodeImage's sample types (DecodeOptions::Type) across the formats:
// every type from 8-bit, 16-bit and float files written here, what ReadImageInfo says of their
// samples, the channels and premultiplied alpha in each type, and 16-bit files written by
// ImageMagick and netpbm decoded as their own tools decode them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "EncodePng.h"
#include "FormatFiles.h"
#include "OpenGLutils/Image.h"

namespace {

using OpenGLutils::DecodeImageFromMemory;
using OpenGLutils::DecodeOptions;
using OpenGLutils::ImageFormat;
using OpenGLutils::ImageResult;
using OpenGLutils::PixelType;
using OpenGLutils::SampleType;

using Samples16 = std::vector<uint16_t>;

// Samples that tell the byte order apart (high and low bytes differ), with both ends of the
// range and the middle among them.
Samples16 WideSamples(size_t Count, uint32_t Seed) {
  // With Count above 3 the first four samples are fixed: the range's two ends, 32768 that rounds
  // to 128 at 8 bits, and 0x0102, which read with its bytes swapped would be 513 instead of 258.
  Samples16 Out(Count);
  // The multiplier is odd, so samples do not repeat within 65536 of them, and Seed shifts the
  // whole run. Seed 9 and I 4 give 162012 + 71271 = 233283, which is 36675 in its low 16 bits.
  for (size_t I = 0; I < Count; ++I) Out[I] = uint16_t((I * 40503u + Seed * 7919u) & 0xFFFF);
  if (Count > 3) Out[0] = 0, Out[1] = 65535, Out[2] = 32768, Out[3] = 0x0102;
  return Out;
}

// High byte first whatever the host's order: raw PNM and PAM samples are stored so, and the tool
// commands below name the same order with -endian MSB.
void Append16(Bytes& To, uint16_t V) {
  To.push_back(uint8_t(V >> 8));
  To.push_back(uint8_t(V));
}

Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

// A raw PNM (P5, P6) or PAM (P7) of MaxVal, its samples (0 to MaxVal) big-endian.
Bytes Netpbm(const std::string& Header, const Samples16& Raw, unsigned MaxVal) {
  // The samples follow Header directly, so it has to end with the one white-space byte that closes
  // a Netpbm header.
  Bytes File = Text(Header);
  // Above 255 a sample takes two bytes, as in Netpbm's raw formats. MaxVal is not read from
  // Header, so the two have to agree.
  for (const uint16_t V : Raw)
    if (MaxVal > 255) Append16(File, V);
    else File.push_back(uint8_t(V));
  return File;
}

// Rounds to the nearest of 256 steps instead of dropping the low byte: 1000 gives (255000 + 32767)
// / 65535 = 4, while its high byte is 3. The largest sum, 16744192, fits 32 bits.
uint8_t Round8(uint32_t V16) { return uint8_t((V16 * 255 + 32767) / 65535); }

// What a file holds, as written here: its own samples' type and the samples in it, at 8 bits
// (what the default and UInt8 give for 8-bit and 16-bit files alike), at 16 bits (files of more
// than 8 bits) or as floats.
struct SampleSource {
  // Becomes part of a test's name, where googletest takes letters, digits and underscores.
  std::string Name;
  Bytes File;
  ImageFormat Format;
  int Width, Height, Channels;
  // Tells which samples below are filled: UnsignedByte has Eight, UnsignedShort has Eight and
  // Sixteen, Float has Floats. Expected chooses its source by it, so a new entry has to keep to
  // this.
  PixelType Own;
  // Like Sixteen and Floats, the top row first with no padding between rows, whatever order the
  // file stores.
  Bytes Eight;
  Samples16 Sixteen;
  std::vector<float> Floats;
};

// Named by its name in a failure's parameters, not as raw bytes.
void PrintTo(const SampleSource& Source, std::ostream* Out) { *Out << Source.Name; }

std::vector<SampleSource> Sources() {
  std::vector<SampleSource> List;
  // The Netpbm and PFM headers below spell out 5 and 3 as text, so a change here has to be made
  // there too.
  const int W = 5, H = 3;
  {
    const Pixels8 P = TestPicture(W, H, 3);
    List.push_back({"Png8Rgb",
                    EncodePng(W, H, 3, P.Samples),
                    ImageFormat::Png,
                    W,
                    H,
                    3,
                    PixelType::UnsignedByte,
                    P.Samples,
                    {},
                    {}});
  }
  // Three channels at 16 bits come from the PPM below. The channel count also serves as the seed,
  // which gives each picture its own samples after the fixed first four.
  for (const int Channels : {1, 2, 4}) {
    const Samples16 S = WideSamples(size_t(W) * H * Channels, uint32_t(Channels));
    SampleSource Source{"Png16x" + std::to_string(Channels),
                        EncodePng16(W, H, Channels, S),
                        ImageFormat::Png,
                        W,
                        H,
                        Channels,
                        PixelType::UnsignedShort,
                        {},
                        S,
                        {}};
    for (const uint16_t V : S) Source.Eight.push_back(Round8(V));
    List.push_back(Source);
  }
  {
    const Samples16 S = WideSamples(size_t(W) * H * 3, 9);
    SampleSource Source{"Ppm65535",
                        Netpbm("P6\n5 3\n65535\n", S, 65535),
                        ImageFormat::Pnm,
                        W,
                        H,
                        3,
                        PixelType::UnsignedShort,
                        {},
                        S,
                        {}};
    for (const uint16_t V : S) Source.Eight.push_back(Round8(V));
    List.push_back(Source);
  }
  {
    // Maxval 1000: 16 bits as round(v x 65535 / 1000), 8 bits straight from the file's samples
    // as round(v x 255 / 1000), not through the 16-bit value.
    Samples16 Raw(size_t(W) * H);
    // The factor 71 spreads the values over the range: the last of the 15 is 14 x 71 = 994, within
    // the maxval.
    for (size_t I = 0; I < Raw.size(); ++I) Raw[I] = uint16_t(I * 71 % 1001);
    // The maxval itself has to reach full scale, 255 and 65535. The low value 2 shows the
    // rounding: (510 + 500) / 1000 = 1 at 8 bits and (131070 + 500) / 1000 = 131 at 16.
    Raw[0] = 1000, Raw[1] = 2;
    SampleSource Source{"Pgm1000",
                        Netpbm("P5 5 3 1000\n", Raw, 1000),
                        ImageFormat::Pnm,
                        W,
                        H,
                        1,
                        PixelType::UnsignedShort,
                        {},
                        {},
                        {}};
    // Adding 500, half of the maxval, makes the integer division round to the nearest.
    for (const uint16_t V : Raw) {
      Source.Eight.push_back(uint8_t((V * 255u + 500) / 1000));
      Source.Sixteen.push_back(uint16_t((V * 65535u + 500) / 1000));
    }
    List.push_back(Source);
  }
  {
    // The fourth fixed sample makes the first pixel's alpha 258 of 65535. The colours are expected
    // unchanged beside it, since the options leave premultiplying off.
    const Samples16 S = WideSamples(size_t(W) * H * 4, 13);
    SampleSource Source{
        "PamRgbAlpha65535",
        Netpbm("P7\nWIDTH 5\nHEIGHT 3\nDEPTH 4\nMAXVAL 65535\nTUPLTYPE RGB_ALPHA\nENDHDR\n", S,
               65535),
        ImageFormat::Pnm,
        W,
        H,
        4,
        PixelType::UnsignedShort,
        {},
        S,
        {}};
    for (const uint16_t V : S) Source.Eight.push_back(Round8(V));
    List.push_back(Source);
  }
  {
    // PFM: little-endian floats, the bottom row first; below 0, above 1 and between.
    std::vector<float> Floats(size_t(W) * H * 3);
    // The cast to int comes before the subtraction, as an unsigned I % 13 - 3 would wrap below
    // zero. The values run in eighths from -0.375 to 1.125 and are exact as floats.
    for (size_t I = 0; I < Floats.size(); ++I) Floats[I] = float(int(I % 13) - 3) / 8.0f;
    // 0.1 and 0.9 have no exact float, so they test the rounding to integers, and 100 tests the
    // clamp far above 1.
    Floats[0] = 0.1f, Floats[1] = 0.9f, Floats[2] = 100.0f;
    Bytes File = Text("PF\n5 3\n-1.0\n");
    // Floats stays top row first, as the decoded picture is expected; the file alone is written
    // from the last row up. The negative scale in the header marks the bytes as little-endian.
    for (int Row = H - 1; Row >= 0; --Row)
      for (int I = 0; I < W * 3; ++I) {
        uint32_t Bits;
        // The float's bits are copied to an integer and written out by shifts, so the file is
        // little-endian on a host of either order.
        std::memcpy(&Bits, &Floats[size_t(Row) * W * 3 + I], 4);
        for (int B = 0; B < 4; ++B) File.push_back(uint8_t(Bits >> (8 * B)));
      }
    List.push_back({"PfmRgb", File, ImageFormat::Pfm, W, H, 3, PixelType::Float, {}, {}, Floats});
  }
  {
    // Radiance RGBE: mantissa m with exponent 128 is m / 256, with 129 m / 128 (above 1 past
    // 128).
    Bytes Rgbe;
    std::vector<float> Floats;
    for (int I = 0; I < W * H; ++I) {
      const uint8_t M[3] = {uint8_t(I * 17), uint8_t(255 - I * 9), uint8_t(128 + I)};
      // The exponents alternate between neighbouring pixels, so a decoder that reused one pixel's
      // exponent for the next would be off by a factor of two.
      const uint8_t E = I % 2 ? 129 : 128;
      Rgbe.insert(Rgbe.end(), {M[0], M[1], M[2], E});
      // 136 is the exponent's bias of 128 plus the mantissa's 8 bits. Mantissa 246 with exponent
      // 129 is 246 / 128 = 1.921875, exact as a float, so the result can be compared byte for
      // byte.
      for (const uint8_t V : M) Floats.push_back(std::ldexp(float(V), int(E) - 136));
    }
    List.push_back({"HdrRgb",
                    EncodeRgbe(W, H, Rgbe, RgbeScanlines::Flat, true),
                    ImageFormat::Hdr,
                    W,
                    H,
                    3,
                    PixelType::Float,
                    {},
                    {},
                    Floats});
  }
  return List;
}

uint32_t ScaledFloat(float V, double Top) {
  // Written as a negated comparison so that NaN gives 0 together with zero and the negatives.
  if (!(V > 0)) return 0;
  if (V >= 1) return uint32_t(Top);
  // The product is taken in double, which decides close cases: 0.9f x 255 lies just below 229.5
  // and gives 229, while a float product would round to 229.5 and end as 230.
  return uint32_t(std::lround(double(V) * Top));
}

// Gives the samples in the host's byte order, the order in which a picture's Pixels are compared
// with them. A 16-bit file's big-endian samples therefore have to be swapped by the decoder on a
// little-endian host.
template <class T>
Bytes AsBytes(const std::vector<T>& Samples) {
  Bytes Out(Samples.size() * sizeof(T));
  // An empty vector's data() may be null, which memcpy does not accept even for zero bytes.
  if (!Out.empty()) std::memcpy(Out.data(), Samples.data(), Out.size());
  return Out;
}

// The type an Image of Source gets with Asked, and its samples' bytes as the types' rules make
// them from the samples the file was written with.
PixelType TypeOf(const SampleSource& Source, SampleType Asked) {
  switch (Asked) {
    // Default brings 16-bit files down to 8 bits but leaves float files as floats, so it differs
    // from both UInt8 and Native.
    case SampleType::Default:
      return Source.Own == PixelType::Float ? PixelType::Float : PixelType::UnsignedByte;
    case SampleType::UInt8: return PixelType::UnsignedByte;
    case SampleType::UInt16: return PixelType::UnsignedShort;
    case SampleType::Float32: return PixelType::Float;
    case SampleType::Native: return Source.Own;
  }
  // Reached for a value outside the enumerators above, which the suite below does not pass.
  return Source.Own;
}

// Goes by the type wanted, then by the file's own type, and converts straight from the written
// samples. A 16-bit file's bytes come from Eight, already worked out by the rule of its maxval.
Bytes Expected(const SampleSource& S, PixelType Type) {
  if (Type == PixelType::UnsignedByte) {
    if (S.Own != PixelType::Float) return S.Eight;
    Bytes Out;
    for (const float V : S.Floats) Out.push_back(uint8_t(ScaledFloat(V, 255)));
    return Out;
  }
  if (Type == PixelType::UnsignedShort) {
    if (S.Own == PixelType::UnsignedShort) return AsBytes(S.Sixteen);
    Samples16 Out;
    // 257 is 65535 / 255 exactly, so widening loses nothing: 255 becomes 65535 and 128 becomes
    // 32896.
    if (S.Own == PixelType::UnsignedByte)
      for (const uint8_t V : S.Eight) Out.push_back(uint16_t(V * 257));
    else
      for (const float V : S.Floats) Out.push_back(uint16_t(ScaledFloat(V, 65535)));
    return AsBytes(Out);
  }
  if (S.Own == PixelType::Float) return AsBytes(S.Floats);
  // The floats are compared by their bytes, so the arithmetic matters to the last bit: one float
  // division by full scale. Multiplying by a reciprocal can give a different last bit.
  std::vector<float> Out;
  if (S.Own == PixelType::UnsignedShort)
    for (const uint16_t V : S.Sixteen) Out.push_back(float(V) / 65535.0f);
  else
    for (const uint8_t V : S.Eight) Out.push_back(float(V) / 255.0f);
  return AsBytes(Out);
}

const char* TypeName(SampleType Type) {
  switch (Type) {
    case SampleType::Default: return "Default";
    case SampleType::UInt8: return "UInt8";
    case SampleType::UInt16: return "UInt16";
    case SampleType::Float32: return "Float32";
    case SampleType::Native: return "Native";
  }
  return "Unknown";
}

class SampleTypes : public ::testing::TestWithParam<std::tuple<SampleSource, SampleType>> {};

// Each pair of file and type is decoded twice, upright and flipped, against one expected buffer,
// so the flip is checked in every sample size. The header's bits are then checked against the
// file, whatever type was asked.
TEST_P(SampleTypes, GiveTheFilesSamplesInTheTypeAsked) {
  const auto& [Source, Asked] = GetParam();
  ASSERT_FALSE(Source.File.empty());
  DecodeOptions Options;
  Options.Type = Asked;
  const ImageResult R = DecodeImageFromMemory(Source.File.data(), Source.File.size(), Options);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Format, Source.Format);
  EXPECT_EQ(R.Picture.Width, Source.Width);
  EXPECT_EQ(R.Picture.Height, Source.Height);
  EXPECT_EQ(R.Picture.Channels, Source.Channels);
  const PixelType Type = TypeOf(Source, Asked);
  ASSERT_EQ(R.Picture.Type, Type);
  const Bytes Want = Expected(Source, Type);
  ASSERT_EQ(R.Picture.Pixels.size(), Want.size());
  EXPECT_EQ(R.Picture.Pixels, Want);

  // Flipped: the same rows, bottom first.
  Options.FlipVertically = true;
  const ImageResult Flipped =
      DecodeImageFromMemory(Source.File.data(), Source.File.size(), Options);
  ASSERT_TRUE(Flipped) << Flipped.Message;
  // Rows are packed without padding, so the row size follows from the total: 16-bit RGBA has 120
  // bytes in 3 rows, 40 each. Row 0 is then looked for at byte 80 of the flipped picture.
  const size_t RowBytes = Want.size() / size_t(Source.Height);
  for (int Row = 0; Row < Source.Height; ++Row)
    EXPECT_TRUE(std::equal(Want.begin() + Row * RowBytes, Want.begin() + (Row + 1) * RowBytes,
                           Flipped.Picture.Pixels.begin() + (Source.Height - 1 - Row) * RowBytes))
        << "row " << Row;

  const OpenGLutils::InfoResult Info =
      OpenGLutils::ReadImageInfoFromMemory(Source.File.data(), Source.File.size());
  ASSERT_TRUE(Info) << Info.Message;
  // Follows the file's own samples and not Asked: a 16-bit PNG reports 16 also where it was
  // decoded to bytes.
  EXPECT_EQ(Info.Info.BitsPerSample, Source.Own == PixelType::UnsignedByte    ? 8
                                     : Source.Own == PixelType::UnsignedShort ? 16
                                                                              : 32);
}

// Nine files by five types make 45 tests, named like Pgm1000_Float32.
INSTANTIATE_TEST_SUITE_P(
    Formats, SampleTypes,
    ::testing::Combine(::testing::ValuesIn(Sources()),
                       ::testing::Values(SampleType::Default, SampleType::UInt8, SampleType::UInt16,
                                         SampleType::Float32, SampleType::Native)),
    [](const auto& Info) {
      return std::get<0>(Info.param).Name + "_" + TypeName(std::get<1>(Info.param));
    });

// Channels and premultiplied alpha worked in each type, from a 2 x 1 RGBA picture:
// (1000, 50000, 30000, 32768) and (65535, 256, 65535, 0) in 16 bits, the same rounded to 8 in
// an 8-bit file.
TEST(SampleTypeOptions, ChannelsAndAlphaInEachType) {
  // The second pixel's alpha of 0 has to clear its colours when premultiplied, even those at full
  // scale.
  const Samples16 Wide = {1000, 50000, 30000, 32768, 65535, 256, 65535, 0};
  Bytes Narrow;
  // Gives (4, 195, 117, 128) and (255, 1, 255, 0), the samples that the 8-bit cases below work
  // from.
  for (const uint16_t V : Wide) Narrow.push_back(Round8(V));
  const Bytes File16 = EncodePng16(2, 1, 4, Wide);
  const Bytes File8 = EncodePng(2, 1, 4, Narrow);
  // The weights add up to 65536, so white keeps its full value, and 32768 rounds to the nearest.
  // The first pixel gives 33069.
  const auto Grey16 = [](uint32_t R, uint32_t G, uint32_t B) {
    return uint16_t((19595 * uint64_t(R) + 38470 * uint64_t(G) + 7471 * uint64_t(B) + 32768) >> 16);
  };
  // The same scheme with weights that add up to 256: (4, 195, 117) gives 33079 >> 8 = 129.
  const auto Grey8 = [](uint32_t R, uint32_t G, uint32_t B) {
    return uint8_t((77 * R + 150 * G + 29 * B + 128) >> 8);
  };
  // The parameters are 32 bits unsigned because 65535 x 65535 + 32767 fits that but not a signed
  // int, to which 16-bit operands would be promoted. 1000 with alpha 32768 gives 500.
  const auto Times16 = [](uint32_t C, uint32_t A) { return uint16_t((C * A + 32767) / 65535); };
  const auto Times8 = [](uint32_t C, uint32_t A) { return uint8_t((C * A + 127) / 255); };
  struct Case {
    std::string Name;
    const Bytes* File;
    SampleType Type;
    int Channels;
    bool Premultiply;
    Bytes Want;
  };
  const std::vector<float> Unit = {1000 / 65535.0f, 50000 / 65535.0f, 30000 / 65535.0f,
                                   32768 / 65535.0f};
  // The order of the steps shows in the numbers. With 3 channels alpha is multiplied in before it
  // is dropped, so the second pixel is black. Widening before premultiplying gives 516 for the
  // 8-bit sample 4 with alpha 128 (1028 x 32896 / 65535), where the other order would give 2 x 257
  // = 514.
  const Case Cases[] = {
      {"NativeGrey", &File16, SampleType::Native, 1, false,
       AsBytes(Samples16{Grey16(1000, 50000, 30000), Grey16(65535, 256, 65535)})},
      {"NativeGreyAlpha", &File16, SampleType::Native, 2, false,
       AsBytes(Samples16{Grey16(1000, 50000, 30000), 32768, Grey16(65535, 256, 65535), 0})},
      {"NativeRgbPremultiplied", &File16, SampleType::Native, 3, true,
       AsBytes(
           Samples16{Times16(1000, 32768), Times16(50000, 32768), Times16(30000, 32768), 0, 0, 0})},
      {"UInt8Premultiplied",
       &File16,
       SampleType::UInt8,
       4,
       true,
       {Times8(Narrow[0], Narrow[3]), Times8(Narrow[1], Narrow[3]), Times8(Narrow[2], Narrow[3]),
        Narrow[3], 0, 0, 0, 0}},
      // Widened first, then premultiplied in 16 bits.
      {"UInt16FromEightBitsPremultiplied", &File8, SampleType::UInt16, 4, true,
       AsBytes(Samples16{
           Times16(Narrow[0] * 257u, Narrow[3] * 257u), Times16(Narrow[1] * 257u, Narrow[3] * 257u),
           Times16(Narrow[2] * 257u, Narrow[3] * 257u), uint16_t(Narrow[3] * 257u), 0, 0, 0, 0})},
      {"Float32Premultiplied", &File16, SampleType::Float32, 4, true,
       AsBytes(std::vector<float>{Unit[0] * Unit[3], Unit[1] * Unit[3], Unit[2] * Unit[3], Unit[3],
                                  0, 0, 0, 0})},
      // Rounded to 8 bits by the decoder, then grey in 8 bits.
      {"UInt8GreyFromSixteen",
       &File16,
       SampleType::UInt8,
       1,
       false,
       {Grey8(Narrow[0], Narrow[1], Narrow[2]), Grey8(Narrow[4], Narrow[5], Narrow[6])}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    DecodeOptions Options;
    Options.Type = C.Type;
    Options.Channels = C.Channels;
    Options.PremultiplyAlpha = C.Premultiply;
    const ImageResult R = DecodeImageFromMemory(C.File->data(), C.File->size(), Options);
    ASSERT_TRUE(R) << R.Message;
    EXPECT_EQ(R.Picture.Channels, C.Channels);
    EXPECT_EQ(R.Picture.Pixels, C.Want);
  }
  // A type that is none of SampleType's is refused, with a message.
  DecodeOptions Bad;
  // The cast makes a value that none of the enumerators has. The valid 16-bit file shows that the
  // option is what gets refused, and the message has to name it.
  Bad.Type = static_cast<SampleType>(9);
  const ImageResult R = DecodeImageFromMemory(File16.data(), File16.size(), Bad);
  EXPECT_EQ(R.Error, OpenGLutils::Status::Unsupported);
  EXPECT_NE(R.Message.find("Type"), std::string::npos) << R.Message;
}

// Every stored fixture (tests/formats/fixtures, one or more files of each format): ReadImageInfo's
// bits per sample, and the Native decode's samples of that size.
TEST(SampleTypeFixtures, BitsPerSampleIsWhatNativeGives) {
  // The number is the size of a decoded sample, not of a stored one: a bitmap and block-compressed
  // colours count as 8, BC6H's half floats as 32.
  const std::pair<const char*, int> Files[] = {
      {"bc6h.dds", 32},
      {"bc7.dds", 8},
      {"dxt1-cube.dds", 8},
      {"imagemagick-dxt5-mipmaps.dds", 8},
      {"interlaced.gif", 8},
      {"ktx2-bc7-cube-zstd.ktx2", 8},
      {"ktx2-scheme2.ktx2", 8},
      {"lossless-alpha.webp", 8},
      {"lossy.webp", 8},
      {"p1.pbm", 8},
      {"p6-maxval65535.pnm", 16},
      {"p7-depth4.pam", 8},
      {"picture-4.qoi", 8},
      {"rgb.pfm", 32},
      {"rgb8-padded-rows.ktx", 8},
      {"rle-bottom.hdr", 32},
  };
  for (const auto& [Name, Bits] : Files) {
    SCOPED_TRACE(Name);
    // ENVMAP_FORMAT_FIXTURES has to be defined by the build as the fixtures folder's path.
    const std::string Path = std::string(ENVMAP_FORMAT_FIXTURES) + "/" + Name;
    const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Path);
    ASSERT_TRUE(Info) << Info.Message;
    EXPECT_EQ(Info.Info.BitsPerSample, Bits);
    DecodeOptions Options;
    Options.Type = SampleType::Native;
    const ImageResult R = OpenGLutils::DecodeImage(Path, Options);
    ASSERT_TRUE(R) << R.Message;
    // Exact equality leaves no room for padded rows or further mipmap levels in Pixels.
    EXPECT_EQ(R.Picture.Pixels.size() * 8,
              size_t(R.Picture.Width) * R.Picture.Height * R.Picture.Channels * size_t(Bits));
  }
}

// 16-bit files made by ImageMagick and netpbm from raw big-endian samples ($IN), decoded with
// SampleType::Native and compared with the samples they were made from, or with ImageMagick's
// own 16-bit decode of the file ($REF) where the file's maxval rescales them.
struct WideToolCase {
  std::string Name;
  int Channels;  // of the raw source: gray, rgb or rgba
  // A shell command in which FillCommand puts the paths for $IN, $OUT and $REF.
  std::string Make;
  std::string Reference;  // empty: $IN
  ImageFormat Format;
  // The largest difference allowed in a 16-bit sample. It is 0 where the file keeps the samples as
  // they are, and 1 where maxval 1000 makes two programs scale and round them back.
  int Tolerance;
};

void PrintTo(const WideToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

const std::vector<WideToolCase>& WideToolCases() {
  // Raw input has no header, so each command states size, depth and byte order itself. The 9x6 has
  // to match W and H in the test below.
  static const std::vector<WideToolCase> List = {
      {"png_grey16", 1, "convert -size 9x6 -depth 16 -endian MSB gray:$IN png:$OUT", "",
       ImageFormat::Png, 0},
      {"png48", 3, "convert -size 9x6 -depth 16 -endian MSB rgb:$IN png48:$OUT", "",
       ImageFormat::Png, 0},
      {"png64", 4, "convert -size 9x6 -depth 16 -endian MSB rgba:$IN png64:$OUT", "",
       ImageFormat::Png, 0},
      {"png48_interlaced", 3,
       "convert -size 9x6 -depth 16 -endian MSB rgb:$IN -interlace PNG png48:$OUT", "",
       ImageFormat::Png, 0},
      {"ppm_16bit", 3, "convert -size 9x6 -depth 16 -endian MSB rgb:$IN ppm:$OUT", "",
       ImageFormat::Pnm, 0},
      {"pgm_16bit_plain", 1,
       "convert -size 9x6 -depth 16 -endian MSB gray:$IN pgm:- | pnmtoplainpnm > $OUT", "",
       ImageFormat::Pnm, 0},
      {"pam_16bit_rgba", 4, "convert -size 9x6 -depth 16 -endian MSB rgba:$IN pam:$OUT", "",
       ImageFormat::Pnm, 0},
      {"ppm_maxval_1000", 3,
       "convert -size 9x6 -depth 16 -endian MSB rgb:$IN ppm:- | pamdepth 1000 > $OUT",
       "convert $OUT -depth 16 -endian MSB rgb:$REF", ImageFormat::Pnm, 1},
      {"pgm_maxval_1000_plain", 1,
       "convert -size 9x6 -depth 16 -endian MSB gray:$IN pgm:- | pamdepth 1000 | pnmtoplainpnm > "
       "$OUT",
       "convert $OUT -depth 16 -endian MSB gray:$REF", ImageFormat::Pnm, 1},
  };
  return List;
}

class WideToolFile : public ::testing::TestWithParam<WideToolCase> {};

TEST_P(WideToolFile, KeepsItsSixteenBitSamples) {
  const WideToolCase& Case = GetParam();
  ScratchFolder Folder;
  const int W = 9, H = 6;
  Bytes Raw;
  for (const uint16_t V : WideSamples(size_t(W) * H * Case.Channels, 21)) Append16(Raw, V);
  const std::string In = Folder.Path("source.raw"), Out = Folder.Path("file"),
                    Ref = Folder.Path("reference.raw");
  ASSERT_TRUE(WriteFile(In, Raw));
  // The file has to be made first, since the reference commands read $OUT.
  ASSERT_TRUE(RunCommand(FillCommand(Case.Make, In, Out, Ref)));
  if (!Case.Reference.empty()) {
    ASSERT_TRUE(RunCommand(FillCommand(Case.Reference, In, Out, Ref)));
  }
  // Without a reference command the source itself is what the decode must return. Both files are
  // raw big-endian samples, so one comparison serves for either.
  const Bytes Want = ReadFile(Case.Reference.empty() ? In : Ref);
  ASSERT_EQ(Want.size(), size_t(W) * H * Case.Channels * 2);

  DecodeOptions Options;
  Options.Type = SampleType::Native;
  const ImageResult R = OpenGLutils::DecodeImage(Out, Options);
  ASSERT_TRUE(R) << R.Message;
  EXPECT_EQ(R.Format, Case.Format);
  ASSERT_EQ(R.Picture.Type, PixelType::UnsignedShort);
  ASSERT_EQ(R.Picture.Channels, Case.Channels);
  ASSERT_EQ(R.Picture.Pixels.size(), Want.size());
  int Largest = 0;
  // Wanted samples are put together from their two bytes, high first (01 02 is 258), while the
  // decoded ones are copied out in the host's order. Keeping the largest difference lets one check
  // after the loop cover the whole picture.
  for (size_t I = 0; I < Want.size() / 2; ++I) {
    uint16_t Got;
    std::memcpy(&Got, R.Picture.Pixels.data() + 2 * I, 2);
    const int Expect = Want[2 * I] << 8 | Want[2 * I + 1];
    Largest = std::max(Largest, std::abs(int(Got) - Expect));
  }
  EXPECT_LE(Largest, Case.Tolerance);
  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Out);
  ASSERT_TRUE(Info) << Info.Message;
  // Holds for the maxval 1000 files as well: their samples would fit 10 bits but are reported, and
  // decoded, as 16.
  EXPECT_EQ(Info.Info.BitsPerSample, 16);
}

INSTANTIATE_TEST_SUITE_P(Tools, WideToolFile, ::testing::ValuesIn(WideToolCases()),
                         [](const auto& Info) { return Info.param.Name; });

}  // namespace
