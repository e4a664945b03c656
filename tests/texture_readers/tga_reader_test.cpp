// tga_reader_test.cpp - ReadTgaTexture against a real GL context: files and resources written
// byte for byte, the texels read back, every message and the failures that end without one.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "OpenGLutils.h"
#include "Vcl.h"
#include "core/Decoded.h"

namespace {

Picture Pic(int W, int H, int Channels, const Bytes& Pixels) {
  Picture p;
  p.Width = W;
  p.Height = H;
  p.Channels = Channels;
  p.Pixels = Pixels;
  return p;
}

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& b : Parts) all.insert(all.end(), b.begin(), b.end());
  return all;
}

Bytes Repeat(const Bytes& Pixel, int Times) {
  Bytes all;
  for (int i = 0; i < Times; ++i) all.insert(all.end(), Pixel.begin(), Pixel.end());
  return all;
}

// Raw packets of up to Run pixels each.
Bytes RawPackets(const Bytes& Stored, int Channels, int Run) {
  Bytes packets;
  const size_t pixelBytes = size_t(Channels);
  for (size_t at = 0; at < Stored.size();) {
    const size_t n = std::min(size_t(Run), (Stored.size() - at) / pixelBytes);
    packets.push_back(uint8_t(n - 1));
    packets.insert(packets.end(), Stored.begin() + long(at),
                   Stored.begin() + long(at + n * pixelBytes));
    at += n * pixelBytes;
  }
  return packets;
}

TgaFields Fields(uint8_t Type, uint16_t W, uint16_t H, uint8_t Depth) {
  TgaFields f;
  f.ImageType = Type;
  f.Width = W;
  f.Height = H;
  f.Depth = Depth;
  return f;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  // Stored B, G, R (, A); the buffer holds R, G, B (, A).
  cases.push_back({"Raw24ChannelOrder", TgaFile(Fields(2, 1, 1, 24), {10, 20, 30}),
                   Pic(1, 1, 3, {30, 20, 10})});
  {
    TgaFields f = Fields(2, 1, 1, 32);
    f.Descriptor = 0;  // no alpha bits declared: the alpha byte passes through all the same
    cases.push_back(
        {"Raw32AlphaPassesThrough", TgaFile(f, {10, 20, 30, 40}), Pic(1, 1, 4, {30, 20, 10, 40})});
  }
  {
    // Width 2 at 24 bits: 6 bytes a row, read back at a stride of 8.
    Picture p = NoisePicture(2, 4, 3, 1);
    cases.push_back({"Raw24Width2", TgaFile(Fields(2, 2, 4, 24), TgaPixels(p)), p});
  }
  {
    Picture p = NoisePicture(2, 2, 4, 2);
    cases.push_back({"Raw32Rows", TgaFile(Fields(2, 2, 2, 32), TgaPixels(p)), p});
  }
  {
    // Width 5: each row one colour, so that GLU's scaling to 4 keeps a sheared row visible.
    Picture p = Pic(5, 2, 3, Concat({Repeat({200, 10, 60}, 5), Repeat({5, 150, 250}, 5)}));
    cases.push_back({"Raw24Width5", TgaFile(Fields(2, 5, 2, 24), TgaPixels(p)), p});
  }
  cases.push_back({"RleRunOfFour", TgaFile(Fields(10, 4, 1, 24), {0x83, 10, 20, 30}),
                   Pic(4, 1, 3, Repeat({30, 20, 10}, 4))});
  cases.push_back({"RleRawOfTwo", TgaFile(Fields(10, 2, 1, 24), {0x01, 1, 2, 3, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  cases.push_back({"RleHeader00RawOfOne",
                   TgaFile(Fields(10, 2, 1, 24), {0x00, 1, 2, 3, 0x00, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  cases.push_back({"RleHeader80RunOfOne",
                   TgaFile(Fields(10, 2, 1, 24), {0x80, 1, 2, 3, 0x80, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  {
    Picture p = NoisePicture(128, 1, 3, 3);
    cases.push_back({"RleHeader7FRawOf128",
                     TgaFile(Fields(10, 128, 1, 24), Concat({{0x7F}, TgaPixels(p)})), p});
  }
  // Two runs of 128 over four rows of 64: each run fills two rows.
  cases.push_back({"RleHeaderFFRunOf128",
                   TgaFile(Fields(10, 64, 4, 24), {0xFF, 1, 2, 3, 0xFF, 4, 5, 6}),
                   Pic(64, 4, 3, Concat({Repeat({3, 2, 1}, 128), Repeat({6, 5, 4}, 128)}))});
  // A run that leaves row 0 for rows 1 and 2, width 2 (rows padded in the buffer).
  cases.push_back(
      {"RleRunAcrossRows",
       TgaFile(Fields(10, 2, 4, 24), {0x00, 1, 2, 3, 0x84, 4, 5, 6, 0x01, 7, 8, 9, 10, 11, 12}),
       Pic(2, 4, 3, {3, 2, 1, 6, 5, 4, 6, 5, 4, 6, 5, 4, 6, 5, 4, 6, 5, 4, 9, 8, 7, 12, 11, 10})});
  // W x H = 6 and a run of 8: cut at pixel 5. At 32 bits the buffer ends with pixel 5, so a
  // write past it lands outside the allocation (seen by the sanitizer build).
  cases.push_back({"RleRunCutAtLastPixel", TgaFile(Fields(10, 3, 2, 32), {0x87, 1, 2, 3, 4}),
                   Pic(3, 2, 4, Repeat({3, 2, 1, 4}, 6))});
  // A raw packet of 3 in a 2-pixel image whose data stops after the second value.
  cases.push_back({"RleRawCutAtLastPixel", TgaFile(Fields(10, 2, 1, 24), {0x02, 1, 2, 3, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  cases.push_back(
      {"Rle32Alpha",
       TgaFile(Fields(10, 2, 2, 32), {0x81, 1, 2, 3, 0, 0x01, 4, 5, 6, 128, 7, 8, 9, 255}),
       Pic(2, 2, 4, {3, 2, 1, 0, 3, 2, 1, 0, 6, 5, 4, 128, 9, 8, 7, 255})});
  {
    Picture p = Pic(5, 2, 3, Concat({Repeat({9, 99, 199}, 5), Repeat({240, 120, 0}, 5)}));
    cases.push_back(
        {"Rle24Width5", TgaFile(Fields(10, 5, 2, 24), {0x84, 199, 99, 9, 0x84, 0, 120, 240}), p});
  }
  {
    Picture p = NoisePicture(2, 2, 3, 4);
    cases.push_back(
        {"RawFooterIgnored", TgaFile(Fields(2, 2, 2, 24), Concat({TgaPixels(p), TgaFooter()})), p});
    cases.push_back({"RleFooterIgnored",
                     TgaFile(Fields(10, 2, 2, 24), Concat({{0x03}, TgaPixels(p), TgaFooter()})),
                     p});
  }
  // Every origin with every ID length, type and depth, the pixels all different: a shift by the
  // ID field, a flip or a mirror shows in the texels. 24 bits at 2 x 4 (rows padded in the
  // buffer), 32 bits at 4 x 2; the run-length data in raw packets of 3 that cross the rows.
  unsigned seed = 100;
  const uint8_t origins[] = {0, TgaRightToLeft, TgaTopDown, TgaTopDown | TgaRightToLeft};
  for (uint8_t type : {uint8_t(2), uint8_t(10)})
    for (uint8_t depth : {uint8_t(24), uint8_t(32)})
      for (int idLength : {0, 5, 255})
        for (uint8_t origin : origins) {
          const int channels = depth / 8;
          Picture p = NoisePicture(channels == 3 ? 2 : 4, channels == 3 ? 4 : 2, channels, seed++);
          TgaFields f = Fields(type, uint16_t(p.Width), uint16_t(p.Height), depth);
          f.IdLength = uint8_t(idLength);
          f.Descriptor = uint8_t(origin | (depth == 32 ? 8 : 0));  // 8 alpha bits, as writers say
          Bytes id;
          for (int i = 0; i < idLength; ++i) id.push_back(uint8_t(0x5A + 7 * i));
          Bytes stored = TgaStoredPixels(p, origin);
          Bytes data = type == 2 ? stored : RawPackets(stored, channels, 3);
          const char* corner = origin == 0                ? "BottomLeft"
                               : origin == TgaRightToLeft ? "BottomRight"
                               : origin == TgaTopDown     ? "TopLeft"
                                                          : "TopRight";
          cases.push_back({std::string(type == 2 ? "Raw" : "Rle") + std::to_string(depth) + "Id" +
                               std::to_string(idLength) + corner,
                           TgaFile(f, Concat({id, data})), p});
        }
  {
    // Top right origin: a run of 4 from the end of the stored top row through the next row.
    // Stored rows (top first, right to left): A B | B B | B C | D E.
    TgaFields f = Fields(10, 2, 4, 24);
    f.Descriptor = TgaTopDown | TgaRightToLeft;
    cases.push_back(
        {"RleRunAcrossRowsTopRight",
         TgaFile(f, {0x00, 1, 1, 1, 0x83, 2, 2, 2, 0x02, 3, 3, 3, 4, 4, 4, 5, 5, 5}),
         Pic(2, 4, 3, {5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1})});
  }
  cases.push_back({"RawWidth0", TgaFile(Fields(2, 0, 4, 24), {}), Pic(0, 4, 3, {})});
  cases.push_back({"RawHeight0", TgaFile(Fields(2, 4, 0, 32), {}), Pic(4, 0, 4, {})});
  cases.push_back({"RleHeight0", TgaFile(Fields(10, 4, 0, 24), {0x83, 1, 2, 3}), Pic(4, 0, 3, {})});
  cases.push_back({"RleWidth0Empty", TgaFile(Fields(10, 0, 3, 24), {}), Pic(0, 3, 3, {})});
  // Colour-mapped: index i is map entry i - first; an index the map does not hold is opaque
  // black. 16-bit entries carry alpha in their attribute bit when the descriptor counts alpha
  // bits, and 5-bit fields are rounded to 8 bits (3 -> 25, 7 -> 58, 24 -> 197, 28 -> 230).
  {
    TgaFields f = Fields(1, 7, 1, 8);
    f.ColourMapType = 1;
    f.MapFirst = 2;
    f.MapLength = 3;
    f.MapEntrySize = 24;
    Bytes body = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 1, 2, 3, 4, 5, 6};
    cases.push_back(
        {"MappedIndexOutsideTheMapIsBlack", TgaFile(f, body),
         Pic(7, 1, 3, {0, 0, 0, 0, 0, 0, 30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0, 0, 0, 0})});
    f.MapEntrySize = 32;
    f.MapLength = 1;
    cases.push_back({"Mapped32IndexOutsideTheMapIsOpaqueBlack",
                     TgaFile(f, {1, 2, 3, 4, 2, 3, 9, 9, 9, 9, 9}),
                     Pic(7, 1, 4, Concat({{3, 2, 1, 4}, Repeat({0, 0, 0, 255}, 6)}))});
  }
  {
    // Entries 0x8000 | 3 << 10 | 7 << 5 | 24 and 28 << 10 | 31 << 5 (attribute bit clear).
    const Bytes map = {0xF8, 0x8C, 0xE0, 0x73};
    TgaFields f = Fields(1, 2, 1, 8);
    f.ColourMapType = 1;
    f.MapLength = 2;
    f.MapEntrySize = 16;
    f.Descriptor = 1;
    cases.push_back({"Mapped16AttributeBitIsAlpha", TgaFile(f, Concat({map, {0, 1}})),
                     Pic(2, 1, 4, {25, 58, 197, 255, 230, 255, 0, 0})});
    f.Descriptor = 0;
    cases.push_back({"Mapped16WithoutAlphaBitsIsOpaque", TgaFile(f, Concat({map, {1, 0}})),
                     Pic(2, 1, 3, {230, 255, 0, 25, 58, 197})});
    f.MapEntrySize = 15;
    f.Descriptor = 1;
    cases.push_back({"Mapped15HasNoAlpha", TgaFile(f, Concat({map, {0, 1}})),
                     Pic(2, 1, 3, {25, 58, 197, 230, 255, 0})});
    TgaFields t = Fields(10, 2, 2, 16);
    t.Descriptor = 1;
    // One run over the row end and one raw pixel: 0x81 (two of the first), 0x01 (two raw).
    cases.push_back(
        {"Rle16AlphaAcrossRows", TgaFile(t, {0x81, 0xF8, 0x8C, 0x01, 0xE0, 0x73, 0xF8, 0x8C}),
         Pic(2, 2, 4, {25, 58, 197, 255, 25, 58, 197, 255, 230, 255, 0, 0, 25, 58, 197, 255})});
  }
  // Grey: R = G = B; 16 bits are grey then alpha (the alpha bits of the descriptor aside).
  cases.push_back({"Grey8", TgaFile(Fields(3, 3, 1, 8), {0, 128, 255}),
                   Pic(3, 1, 3, {0, 0, 0, 128, 128, 128, 255, 255, 255})});
  cases.push_back({"GreyAlpha16", TgaFile(Fields(3, 2, 1, 16), {100, 50, 200, 255}),
                   Pic(2, 1, 4, {100, 100, 100, 50, 200, 200, 200, 255})});
  {
    TgaFields f = Fields(11, 3, 2, 16);
    f.Descriptor = TgaTopDown | TgaRightToLeft;
    // Stored from the top right: a run of 4 (7, 9) across the rows, then raw (1, 2), (3, 4).
    cases.push_back(
        {"GreyAlphaRle16TopRight", TgaFile(f, {0x83, 7, 9, 0x01, 1, 2, 3, 4}),
         Pic(3, 2, 4, {3, 3, 3, 4, 1, 1, 1, 2, 7, 7, 7, 9, 7, 7, 7, 9, 7, 7, 7, 9, 7, 7, 7, 9})});
  }
  return cases;
}

class TgaDecode : public GLTextureTest,
                  public ::testing::WithParamInterface<std::tuple<DecodeCase, Branch>> {};

TEST_P(TgaDecode, TexelsAsExpected) {
  ExpectDecodes(ReadTgaTexture, std::get<1>(GetParam()), std::get<0>(GetParam()), ".tga", "TGA");
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaDecode,
                         ::testing::Combine(::testing::ValuesIn(DecodeCases()), AllBranches),
                         DecodeCaseName);

// --- Failures with a message -------------------------------------------------------------------

// {name} in a text stands for FileName as passed.
struct FailureCase {
  std::string Name;
  Bytes File;
  std::string FileText, FileCaption;          // from a file
  std::string ResourceText, ResourceCaption;  // from a resource
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.Name; }

const std::string TypeText = "Couldn't load \"{name}\". Only 24 and 32bit TGA supported.";
const std::string MapText = "Couldn't load \"{name}\". Colormapped TGA files not supported.";
const std::string DepthText = "Couldn't load \"{name}\". Only 24 and 32 bit TGA files supported.";
const std::string ShortFileText = "Couldn't read file \"{name}\".";
const std::string ShortResourceText = "Unable to read from resource - {name}";

TgaFields WithId(TgaFields F, uint8_t IdLength) {
  F.IdLength = IdLength;
  return F;
}

FailureCase HeaderCase(const std::string& Name, uint8_t Type, uint8_t Map, uint8_t Depth,
                       const std::string& Text) {
  TgaFields f = Fields(Type, 2, 2, Depth);
  f.ColourMapType = Map;
  return {Name, TgaFile(f, Bytes(64, 7)), Text, "TGA File Error", Text, "TGA File Error"};
}

// A 2 x 2 colour-mapped header: map of Entries entries of EntryBits, 8-bit indices.
TgaFields Mapped(uint8_t Type, uint8_t EntryBits, uint16_t Entries, uint8_t Depth = 8) {
  TgaFields f = Fields(Type, 2, 2, Depth);
  f.ColourMapType = 1;
  f.MapLength = Entries;
  f.MapEntrySize = EntryBits;
  return f;
}

FailureCase MappedCase(const std::string& Name, uint8_t Type, uint8_t EntryBits, uint8_t Depth,
                       const std::string& Text) {
  return {Name, TgaFile(Mapped(Type, EntryBits, 4, Depth), Bytes(64, 7)),
          Text, "TGA File Error",
          Text, "TGA File Error"};
}

FailureCase ShortCase(const std::string& Name, Bytes File) {
  return {Name, std::move(File), ShortFileText, "TGA File Error", ShortResourceText, "BMP Unit"};
}

std::vector<FailureCase> FailureCases() {
  return {
      HeaderCase("Type0NoImage", 0, 0, 24, TypeText),  // the type check comes first
      HeaderCase("Type4", 4, 0, 24, TypeText),
      HeaderCase("Type32Huffman", 32, 1, 8, TypeText),
      // What the colour-mapped and grey types do not read keeps the type's text.
      HeaderCase("Type1WithoutColourMap", 1, 0, 8, TypeText),
      MappedCase("Type1MapEntries8Bits", 1, 8, 8, TypeText),
      MappedCase("Type9MapEntries0Bits", 9, 0, 8, TypeText),
      MappedCase("Type1Indices16Bits", 1, 24, 16, TypeText),
      HeaderCase("Type3WithColourMap", 3, 1, 8, TypeText),
      HeaderCase("Type3Depth24", 3, 0, 24, TypeText),
      HeaderCase("Type11Depth32", 11, 0, 32, TypeText),
      HeaderCase("Type2WithColourMap", 2, 1, 24, MapText),
      HeaderCase("Type10WithColourMap", 10, 1, 32, MapText),
      HeaderCase("ColourMapCheckedBeforeDepth", 2, 1, 16, MapText),
      HeaderCase("Depth17", 2, 0, 17, DepthText),
      HeaderCase("Depth8", 2, 0, 8, DepthText),
      HeaderCase("Depth40", 2, 0, 40, DepthText),
      HeaderCase("RleDepth8", 10, 0, 8, DepthText),
      ShortCase("RawCutInsidePixels", TgaFile(Fields(2, 2, 2, 24), Bytes(11, 9))),
      ShortCase("RawHeaderOnly", TgaFile(Fields(2, 1, 1, 32), {})),
      ShortCase("RleStreamEndsEarly", TgaFile(Fields(10, 2, 2, 24), {0x81, 1, 2, 3})),
      ShortCase("RleRawPacketEndsEarly", TgaFile(Fields(10, 2, 2, 24), {0x03, 1, 2, 3, 4, 5, 6})),
      ShortCase("RleRunValueEndsEarly", TgaFile(Fields(10, 2, 2, 32), {0x83, 1, 2, 3})),
      ShortCase("RleNoPackets", TgaFile(Fields(10, 2, 1, 24), {})),
      // The ID field comes first: data that would hold the pixels without it is short with it.
      ShortCase("RawIdFieldBeyondData", TgaFile(WithId(Fields(2, 2, 2, 24), 255), Bytes(40, 9))),
      ShortCase("RawPixelsCutByIdField", TgaFile(WithId(Fields(2, 2, 2, 24), 5), Bytes(12, 9))),
      ShortCase("RleIdFieldBeyondData",
                TgaFile(WithId(Fields(10, 2, 2, 24), 255), {0x83, 1, 2, 3})),
      // The colour map comes before the pixels, and is read whole.
      ShortCase("ColourMapCutShort", TgaFile(Mapped(1, 24, 256), Bytes(700, 9))),
      ShortCase("MappedPixelsCutShort", TgaFile(Mapped(1, 24, 2), Bytes(6 + 3, 9))),
      ShortCase("MappedRleStreamEndsEarly", TgaFile(Mapped(9, 32, 1), {1, 2, 3, 4, 0x81, 0})),
      ShortCase("GreyRleRawPacketCut", TgaFile(Fields(11, 2, 2, 8), {0x03, 1, 2, 3})),
      ShortCase("Grey16RawCut", TgaFile(Fields(3, 2, 2, 16), Bytes(7, 9))),
  };
}

std::string WithName(std::string Text, const std::string& FileName) {
  size_t at = Text.find("{name}");
  if (at != std::string::npos) Text.replace(at, 6, FileName);
  return Text;
}

class TgaFailure : public GLTextureTest,
                   public ::testing::WithParamInterface<std::tuple<FailureCase, Branch>> {};

TEST_P(TgaFailure, OneMessageFalseTextureUntouched) {
  const FailureCase& c = std::get<0>(GetParam());
  Branch branch = std::get<1>(GetParam());
  TempDir dir;
  ReadOutcome out = RunReader(ReadTgaTexture, branch, dir, c.Name + ".tga", c.File, "TGA");
  ASSERT_FALSE(out.Threw) << out.Thrown;
  EXPECT_FALSE(out.Result);
  EXPECT_EQ(out.Texture, UntouchedName);
  EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);
  ASSERT_EQ(out.Boxes.size(), 1u);
  bool file = branch == Branch::File;
  EXPECT_EQ(out.Boxes[0].Text, WithName(file ? c.FileText : c.ResourceText, out.FileName));
  EXPECT_EQ(out.Boxes[0].Caption, file ? c.FileCaption : c.ResourceCaption);
  EXPECT_EQ(out.Boxes[0].Type, MB_OK);
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaFailure,
                         ::testing::Combine(::testing::ValuesIn(FailureCases()), AllBranches),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, Branch>>& p) {
                           return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
                         });

class TgaSource : public GLTextureTest {
 protected:
  // One call with nothing put in place.
  ReadOutcome Call(const std::string& FileName, bool FromResource) {
    ReadOutcome out;
    out.FileName = FileName;
    MessageBoxRecorder boxes;
    out.OpenFilesBefore = CountOpenFiles();
    GLuint texture = UntouchedName;
    out.Result = ReadTgaTexture(FileName, texture, GL_LINEAR, GL_LINEAR, FromResource);
    out.OpenFilesAfter = CountOpenFiles();
    out.Texture = texture;
    out.Boxes = boxes.Boxes();
    return out;
  }
  void ExpectOneBox(const ReadOutcome& Out, const std::string& Text, const std::string& Caption) {
    EXPECT_FALSE(Out.Result);
    EXPECT_EQ(Out.Texture, UntouchedName);
    ASSERT_EQ(Out.Boxes.size(), 1u);
    EXPECT_EQ(Out.Boxes[0].Text, Text);
    EXPECT_EQ(Out.Boxes[0].Caption, Caption);
    EXPECT_EQ(Out.Boxes[0].Type, MB_OK);
  }
  TempDir Dir;
};

TEST_F(TgaSource, MissingFileOrDirectoryIsNotFound) {
  std::string missing = Dir.Path("missing.tga");
  ExpectOneBox(Call(missing, false), "File not found  - " + missing, "TGA Texture");
  std::string directory = Dir.Path("folder.tga");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  ExpectOneBox(Call(directory, false), "File not found  - " + directory, "TGA Texture");
}

TEST_F(TgaSource, MissingResourceIsNotFound) {
  for (std::string name : {"nosuchimage.tga", ".\\wall.tga", ".tga"})
    ExpectOneBox(Call(name, true), "File not found in resource - " + name, "TGA Texture");
}

TEST_F(TgaSource, ResourceShorterThanHeader) {
  RegisterResourceCopy("tiny", "TGA", Bytes(10, 2));
  ExpectOneBox(Call("tiny.tga", true), "Unable to read from resource - tiny.tga", "BMP Unit");
  ExpectOneBox(RunReader(ReadTgaTexture, Branch::Memory, Dir, "tiny.tga", Bytes(10, 2), "TGA"),
               "Unable to read from resource - tiny.tga", "BMP Unit");
}

// The type of the resource counts: a TGA image registered as "BMP" is not found.
TEST_F(TgaSource, ResourceOfAnotherTypeIsNotFound) {
  RegisterResourceCopy("othertype", "BMP", TgaFile(Fields(2, 1, 1, 24), {1, 2, 3}));
  ExpectOneBox(Call("othertype.tga", true), "File not found in resource - othertype.tga",
               "TGA Texture");
}

// --- Failures without a message ----------------------------------------------------------------

class TgaSilent : public GLTextureTest {
 protected:
  // The reader throws, and through the front end the result is false with no message.
  void ExpectSilentFailure(const std::string& FileName) {
    MessageBoxRecorder boxes;
    int before = CountOpenFiles();
    GLuint texture = UntouchedName;
    EXPECT_ANY_THROW(ReadTgaTexture(FileName, texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(texture, UntouchedName);
    EXPECT_FALSE(LoadTextureImage(FileName, texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(texture, UntouchedName);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().Text;
    EXPECT_EQ(CountOpenFiles(), before);
  }
  TempDir Dir;
};

TEST_F(TgaSilent, TenByteFile) {
  std::string name = Dir.Path("ten.tga");
  WriteBytes(name, Bytes(10, 0));
  ExpectSilentFailure(name);
}

TEST_F(TgaSilent, FileThatCannotBeOpened) {
  std::string name = Dir.Path("sock.tga");
  ASSERT_TRUE(MakeSocketFile(name));
  ASSERT_TRUE(FileExists(name));
  ExpectSilentFailure(name);
}

// 65535 x 65535 x 4 bytes is far beyond the module's bound: refused before anything is read
// or allocated, so the process's peak memory stays where it was.
TEST_F(TgaSilent, HugeImageFromNineteenByteFile) {
  for (uint8_t type : {uint8_t(2), uint8_t(10)}) {
    std::string name = Dir.Path("huge" + std::to_string(type) + ".tga");
    WriteBytes(name, TgaFile(Fields(type, 65535, 65535, 32), {0xFF}));
    long before = PeakResidentKiB();
    ExpectSilentFailure(name);
    EXPECT_LT(PeakResidentKiB() - before, 64 * 1024) << "type " << int(type);
  }
}

// From a resource the same image is an allocation failure while reading it: the resource
// branch's "other failure" message.
TEST_F(TgaSource, HugeImageFromResource) {
  const Bytes huge = TgaFile(Fields(2, 65535, 65535, 32), {0xFF});
  RegisterResourceCopy("huge", "TGA", huge);
  long before = PeakResidentKiB();
  ExpectOneBox(Call("huge.tga", true), "Unable to read from resource - huge.tga", "BMP Unit");
  ExpectOneBox(RunReader(ReadTgaTexture, Branch::Memory, Dir, "huge.tga", huge, "TGA"),
               "Unable to read from resource - huge.tga", "BMP Unit");
  EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
}

// 8192 x 8192 x 4 bytes is within the bound, but a few bytes cannot hold its pixels: the short
// read's message, given before the 256 MiB buffer is allocated.
TEST_F(TgaSource, ShortDataOfLargeImageFailsBeforeAllocating) {
  for (uint8_t type : {uint8_t(2), uint8_t(10)}) {
    SCOPED_TRACE(int(type));
    Bytes file = TgaFile(Fields(type, 8192, 8192, 32), {0xFF, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8});
    std::string path = Dir.Path("large" + std::to_string(type) + ".tga");
    WriteBytes(path, file);
    std::string name = "large" + std::to_string(type);
    RegisterResourceCopy(name, "TGA", file);
    long before = PeakResidentKiB();
    ExpectOneBox(Call(path, false), "Couldn't read file \"" + path + "\".", "TGA File Error");
    ExpectOneBox(Call(name + ".tga", true), "Unable to read from resource - " + name + ".tga",
                 "BMP Unit");
    ExpectOneBox(RunReader(ReadTgaTexture, Branch::Memory, Dir, name + ".tga", file, "TGA"),
                 "Unable to read from resource - " + name + ".tga", "BMP Unit");
    EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
  }
}

// The decoder on its own: a header-only request gives the size and layout without pixels, and
// a caller that does not ask for the classic output gets grey as one or two channels, rows
// packed.
TEST(TgaDecoder, HeaderOnlyAndGreyKeptAsGrey) {
  namespace Core = OpenGLutils::Core;
  const Bytes grey = TgaFile(Fields(3, 3, 2, 8), {10, 20, 30, 40, 50, 60});
  Core::MemorySource header(grey.data(), grey.size());
  Core::DecodeRequest onlySize;
  onlySize.HeaderOnly = true;
  const Core::Decoded info = Core::DecodeTga(header, onlySize);
  ASSERT_TRUE(info);
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 2);
  EXPECT_EQ(info.Order, Core::Layout::Rgb);  // the classic readers' R = G = B
  EXPECT_EQ(info.Pixels, nullptr);

  Core::MemorySource source(grey.data(), grey.size());
  Core::DecodeRequest asStored;
  asStored.Classic = false;
  const Core::Decoded one = Core::DecodeTga(source, asStored);
  ASSERT_TRUE(one);
  EXPECT_EQ(one.Order, Core::Layout::Grey);
  EXPECT_EQ(one.Stride, 3u);
  ASSERT_NE(one.Pixels, nullptr);
  EXPECT_EQ(Bytes(one.Pixels, one.Pixels + 6), Bytes({10, 20, 30, 40, 50, 60}));

  const Bytes withAlpha = TgaFile(Fields(3, 1, 1, 16), {100, 50});
  Core::MemorySource two(withAlpha.data(), withAlpha.size());
  const Core::Decoded pair = Core::DecodeTga(two, asStored);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair.Order, Core::Layout::GreyAlpha);
  EXPECT_EQ(Bytes(pair.Pixels, pair.Pixels + 2), Bytes({100, 50}));
}

// Through the front end a TGA loads like the other formats.
TEST_F(TgaSource, LoadsThroughLoadTextureImage) {
  std::string name = Dir.Path("front.TGA");
  WriteBytes(name, TgaFile(Fields(2, 1, 1, 24), {10, 20, 30}));
  MessageBoxRecorder boxes;
  GLuint texture = UntouchedName;
  ASSERT_TRUE(LoadTextureImage(name, texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_TRUE(boxes.Boxes().empty());
  TexelImage got = ReadTexture(texture);
  ASSERT_EQ(got.Width, 1);
  EXPECT_EQ(got.At(0, 0)[0], 30);
  EXPECT_EQ(got.At(0, 0)[2], 10);
}

}  // namespace
