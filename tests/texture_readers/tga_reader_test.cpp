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
#include "Codecs.h"
#include "Decoded.h"

namespace {

Picture Pic(int W, int H, int Channels, const Bytes& Pixels) {
  Picture P;
  P.Width = W;
  P.Height = H;
  P.Channels = Channels;
  P.Pixels = Pixels;
  return P;
}

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes All;
  for (const Bytes& B : Parts) All.insert(All.end(), B.begin(), B.end());
  return All;
}

Bytes Repeat(const Bytes& Pixel, int Times) {
  Bytes All;
  for (int I = 0; I < Times; ++I) All.insert(All.end(), Pixel.begin(), Pixel.end());
  return All;
}

// Raw packets of up to Run pixels each.
Bytes RawPackets(const Bytes& Stored, int Channels, int Run) {
  Bytes Packets;
  const size_t PixelBytes = size_t(Channels);
  for (size_t At = 0; At < Stored.size();) {
    const size_t N = std::min(size_t(Run), (Stored.size() - At) / PixelBytes);
    Packets.push_back(uint8_t(N - 1));
    Packets.insert(Packets.end(), Stored.begin() + long(At),
                   Stored.begin() + long(At + N * PixelBytes));
    At += N * PixelBytes;
  }
  return Packets;
}

TgaFields Fields(uint8_t Type, uint16_t W, uint16_t H, uint8_t Depth) {
  TgaFields F;
  F.ImageType = Type;
  F.Width = W;
  F.Height = H;
  F.Depth = Depth;
  return F;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> Cases;
  // Stored B, G, R (, A); the buffer holds R, G, B (, A).
  Cases.push_back({"Raw24ChannelOrder", TgaFile(Fields(2, 1, 1, 24), {10, 20, 30}),
                   Pic(1, 1, 3, {30, 20, 10})});
  {
    TgaFields F = Fields(2, 1, 1, 32);
    F.Descriptor = 0;  // no alpha bits declared: the alpha byte passes through all the same
    Cases.push_back(
        {"Raw32AlphaPassesThrough", TgaFile(F, {10, 20, 30, 40}), Pic(1, 1, 4, {30, 20, 10, 40})});
  }
  {
    // Width 2 at 24 bits: 6 bytes a row, read back at a stride of 8.
    Picture P = NoisePicture(2, 4, 3, 1);
    Cases.push_back({"Raw24Width2", TgaFile(Fields(2, 2, 4, 24), TgaPixels(P)), P});
  }
  {
    Picture P = NoisePicture(2, 2, 4, 2);
    Cases.push_back({"Raw32Rows", TgaFile(Fields(2, 2, 2, 32), TgaPixels(P)), P});
  }
  {
    // Width 5: each row one colour, so that GLU's scaling to 4 keeps a sheared row visible.
    Picture P = Pic(5, 2, 3, Concat({Repeat({200, 10, 60}, 5), Repeat({5, 150, 250}, 5)}));
    Cases.push_back({"Raw24Width5", TgaFile(Fields(2, 5, 2, 24), TgaPixels(P)), P});
  }
  Cases.push_back({"RleRunOfFour", TgaFile(Fields(10, 4, 1, 24), {0x83, 10, 20, 30}),
                   Pic(4, 1, 3, Repeat({30, 20, 10}, 4))});
  Cases.push_back({"RleRawOfTwo", TgaFile(Fields(10, 2, 1, 24), {0x01, 1, 2, 3, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  Cases.push_back({"RleHeader00RawOfOne",
                   TgaFile(Fields(10, 2, 1, 24), {0x00, 1, 2, 3, 0x00, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  Cases.push_back({"RleHeader80RunOfOne",
                   TgaFile(Fields(10, 2, 1, 24), {0x80, 1, 2, 3, 0x80, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  {
    Picture P = NoisePicture(128, 1, 3, 3);
    Cases.push_back({"RleHeader7FRawOf128",
                     TgaFile(Fields(10, 128, 1, 24), Concat({{0x7F}, TgaPixels(P)})), P});
  }
  // Two runs of 128 over four rows of 64: each run fills two rows.
  Cases.push_back({"RleHeaderFFRunOf128",
                   TgaFile(Fields(10, 64, 4, 24), {0xFF, 1, 2, 3, 0xFF, 4, 5, 6}),
                   Pic(64, 4, 3, Concat({Repeat({3, 2, 1}, 128), Repeat({6, 5, 4}, 128)}))});
  // A run that leaves row 0 for rows 1 and 2, width 2 (rows padded in the buffer).
  Cases.push_back(
      {"RleRunAcrossRows",
       TgaFile(Fields(10, 2, 4, 24), {0x00, 1, 2, 3, 0x84, 4, 5, 6, 0x01, 7, 8, 9, 10, 11, 12}),
       Pic(2, 4, 3, {3, 2, 1, 6, 5, 4, 6, 5, 4, 6, 5, 4, 6, 5, 4, 6, 5, 4, 9, 8, 7, 12, 11, 10})});
  // W x H = 6 and a run of 8: cut at pixel 5. At 32 bits the buffer ends with pixel 5, so a
  // write past it lands outside the allocation (seen by the sanitizer build).
  Cases.push_back({"RleRunCutAtLastPixel", TgaFile(Fields(10, 3, 2, 32), {0x87, 1, 2, 3, 4}),
                   Pic(3, 2, 4, Repeat({3, 2, 1, 4}, 6))});
  // A raw packet of 3 in a 2-pixel image whose data stops after the second value.
  Cases.push_back({"RleRawCutAtLastPixel", TgaFile(Fields(10, 2, 1, 24), {0x02, 1, 2, 3, 4, 5, 6}),
                   Pic(2, 1, 3, {3, 2, 1, 6, 5, 4})});
  Cases.push_back(
      {"Rle32Alpha",
       TgaFile(Fields(10, 2, 2, 32), {0x81, 1, 2, 3, 0, 0x01, 4, 5, 6, 128, 7, 8, 9, 255}),
       Pic(2, 2, 4, {3, 2, 1, 0, 3, 2, 1, 0, 6, 5, 4, 128, 9, 8, 7, 255})});
  {
    Picture P = Pic(5, 2, 3, Concat({Repeat({9, 99, 199}, 5), Repeat({240, 120, 0}, 5)}));
    Cases.push_back(
        {"Rle24Width5", TgaFile(Fields(10, 5, 2, 24), {0x84, 199, 99, 9, 0x84, 0, 120, 240}), P});
  }
  {
    Picture P = NoisePicture(2, 2, 3, 4);
    Cases.push_back(
        {"RawFooterIgnored", TgaFile(Fields(2, 2, 2, 24), Concat({TgaPixels(P), TgaFooter()})), P});
    Cases.push_back({"RleFooterIgnored",
                     TgaFile(Fields(10, 2, 2, 24), Concat({{0x03}, TgaPixels(P), TgaFooter()})),
                     P});
  }
  // Every origin with every ID length, type and depth, the pixels all different: a shift by the
  // ID field, a flip or a mirror shows in the texels. 24 bits at 2 x 4 (rows padded in the
  // buffer), 32 bits at 4 x 2; the run-length data in raw packets of 3 that cross the rows.
  unsigned Seed = 100;
  const uint8_t Origins[] = {0, TgaRightToLeft, TgaTopDown, TgaTopDown | TgaRightToLeft};
  for (uint8_t Type : {uint8_t(2), uint8_t(10)})
    for (uint8_t Depth : {uint8_t(24), uint8_t(32)})
      for (int IdLength : {0, 5, 255})
        for (uint8_t Origin : Origins) {
          const int Channels = Depth / 8;
          Picture P = NoisePicture(Channels == 3 ? 2 : 4, Channels == 3 ? 4 : 2, Channels, Seed++);
          TgaFields F = Fields(Type, uint16_t(P.Width), uint16_t(P.Height), Depth);
          F.IdLength = uint8_t(IdLength);
          F.Descriptor = uint8_t(Origin | (Depth == 32 ? 8 : 0));  // 8 alpha bits, as writers say
          Bytes Id;
          for (int I = 0; I < IdLength; ++I) Id.push_back(uint8_t(0x5A + 7 * I));
          Bytes Stored = TgaStoredPixels(P, Origin);
          Bytes Data = Type == 2 ? Stored : RawPackets(Stored, Channels, 3);
          const char* Corner = Origin == 0                ? "BottomLeft"
                               : Origin == TgaRightToLeft ? "BottomRight"
                               : Origin == TgaTopDown     ? "TopLeft"
                                                          : "TopRight";
          Cases.push_back({std::string(Type == 2 ? "Raw" : "Rle") + std::to_string(Depth) + "Id" +
                               std::to_string(IdLength) + Corner,
                           TgaFile(F, Concat({Id, Data})), P});
        }
  {
    // Top right origin: a run of 4 from the end of the stored top row through the next row.
    // Stored rows (top first, right to left): A B | B B | B C | D E.
    TgaFields F = Fields(10, 2, 4, 24);
    F.Descriptor = TgaTopDown | TgaRightToLeft;
    Cases.push_back(
        {"RleRunAcrossRowsTopRight",
         TgaFile(F, {0x00, 1, 1, 1, 0x83, 2, 2, 2, 0x02, 3, 3, 3, 4, 4, 4, 5, 5, 5}),
         Pic(2, 4, 3, {5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1})});
  }
  Cases.push_back({"RawWidth0", TgaFile(Fields(2, 0, 4, 24), {}), Pic(0, 4, 3, {})});
  Cases.push_back({"RawHeight0", TgaFile(Fields(2, 4, 0, 32), {}), Pic(4, 0, 4, {})});
  Cases.push_back({"RleHeight0", TgaFile(Fields(10, 4, 0, 24), {0x83, 1, 2, 3}), Pic(4, 0, 3, {})});
  Cases.push_back({"RleWidth0Empty", TgaFile(Fields(10, 0, 3, 24), {}), Pic(0, 3, 3, {})});
  // Colour-mapped: index i is map entry i - first; an index the map does not hold is opaque
  // black. 16-bit entries carry alpha in their attribute bit when the descriptor counts alpha
  // bits, and 5-bit fields are rounded to 8 bits (3 -> 25, 7 -> 58, 24 -> 197, 28 -> 230).
  {
    TgaFields F = Fields(1, 7, 1, 8);
    F.ColourMapType = 1;
    F.MapFirst = 2;
    F.MapLength = 3;
    F.MapEntrySize = 24;
    Bytes Body = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 1, 2, 3, 4, 5, 6};
    Cases.push_back(
        {"MappedIndexOutsideTheMapIsBlack", TgaFile(F, Body),
         Pic(7, 1, 3, {0, 0, 0, 0, 0, 0, 30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0, 0, 0, 0})});
    F.MapEntrySize = 32;
    F.MapLength = 1;
    Cases.push_back({"Mapped32IndexOutsideTheMapIsOpaqueBlack",
                     TgaFile(F, {1, 2, 3, 4, 2, 3, 9, 9, 9, 9, 9}),
                     Pic(7, 1, 4, Concat({{3, 2, 1, 4}, Repeat({0, 0, 0, 255}, 6)}))});
  }
  {
    // Entries 0x8000 | 3 << 10 | 7 << 5 | 24 and 28 << 10 | 31 << 5 (attribute bit clear).
    const Bytes Map = {0xF8, 0x8C, 0xE0, 0x73};
    TgaFields F = Fields(1, 2, 1, 8);
    F.ColourMapType = 1;
    F.MapLength = 2;
    F.MapEntrySize = 16;
    F.Descriptor = 1;
    Cases.push_back({"Mapped16AttributeBitIsAlpha", TgaFile(F, Concat({Map, {0, 1}})),
                     Pic(2, 1, 4, {25, 58, 197, 255, 230, 255, 0, 0})});
    F.Descriptor = 0;
    Cases.push_back({"Mapped16WithoutAlphaBitsIsOpaque", TgaFile(F, Concat({Map, {1, 0}})),
                     Pic(2, 1, 3, {230, 255, 0, 25, 58, 197})});
    F.MapEntrySize = 15;
    F.Descriptor = 1;
    Cases.push_back({"Mapped15HasNoAlpha", TgaFile(F, Concat({Map, {0, 1}})),
                     Pic(2, 1, 3, {25, 58, 197, 230, 255, 0})});
    TgaFields T = Fields(10, 2, 2, 16);
    T.Descriptor = 1;
    // One run over the row end and one raw pixel: 0x81 (two of the first), 0x01 (two raw).
    Cases.push_back(
        {"Rle16AlphaAcrossRows", TgaFile(T, {0x81, 0xF8, 0x8C, 0x01, 0xE0, 0x73, 0xF8, 0x8C}),
         Pic(2, 2, 4, {25, 58, 197, 255, 25, 58, 197, 255, 230, 255, 0, 0, 25, 58, 197, 255})});
  }
  // Grey: R = G = B; 16 bits are grey then alpha (the alpha bits of the descriptor aside).
  Cases.push_back({"Grey8", TgaFile(Fields(3, 3, 1, 8), {0, 128, 255}),
                   Pic(3, 1, 3, {0, 0, 0, 128, 128, 128, 255, 255, 255})});
  Cases.push_back({"GreyAlpha16", TgaFile(Fields(3, 2, 1, 16), {100, 50, 200, 255}),
                   Pic(2, 1, 4, {100, 100, 100, 50, 200, 200, 200, 255})});
  {
    TgaFields F = Fields(11, 3, 2, 16);
    F.Descriptor = TgaTopDown | TgaRightToLeft;
    // Stored from the top right: a run of 4 (7, 9) across the rows, then raw (1, 2), (3, 4).
    Cases.push_back(
        {"GreyAlphaRle16TopRight", TgaFile(F, {0x83, 7, 9, 0x01, 1, 2, 3, 4}),
         Pic(3, 2, 4, {3, 3, 3, 4, 1, 1, 1, 2, 7, 7, 7, 9, 7, 7, 7, 9, 7, 7, 7, 9, 7, 7, 7, 9})});
  }
  return Cases;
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

std::ostream& operator<<(std::ostream& Os, const FailureCase& C) { return Os << C.Name; }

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
  TgaFields F = Fields(Type, 2, 2, Depth);
  F.ColourMapType = Map;
  return {Name, TgaFile(F, Bytes(64, 7)), Text, "TGA File Error", Text, "TGA File Error"};
}

// A 2 x 2 colour-mapped header: map of Entries entries of EntryBits, 8-bit indices.
TgaFields Mapped(uint8_t Type, uint8_t EntryBits, uint16_t Entries, uint8_t Depth = 8) {
  TgaFields F = Fields(Type, 2, 2, Depth);
  F.ColourMapType = 1;
  F.MapLength = Entries;
  F.MapEntrySize = EntryBits;
  return F;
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
  size_t At = Text.find("{name}");
  if (At != std::string::npos) Text.replace(At, 6, FileName);
  return Text;
}

class TgaFailure : public GLTextureTest,
                   public ::testing::WithParamInterface<std::tuple<FailureCase, Branch>> {};

TEST_P(TgaFailure, OneMessageFalseTextureUntouched) {
  const FailureCase& C = std::get<0>(GetParam());
  Branch Branch = std::get<1>(GetParam());
  TempDir Dir;
  ReadOutcome Out = RunReader(ReadTgaTexture, Branch, Dir, C.Name + ".tga", C.File, "TGA");
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  EXPECT_FALSE(Out.Result);
  EXPECT_EQ(Out.Texture, UntouchedName);
  EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
  ASSERT_EQ(Out.Boxes.size(), 1u);
  bool File = Branch == Branch::File;
  EXPECT_EQ(Out.Boxes[0].Text, WithName(File ? C.FileText : C.ResourceText, Out.FileName));
  EXPECT_EQ(Out.Boxes[0].Caption, File ? C.FileCaption : C.ResourceCaption);
  EXPECT_EQ(Out.Boxes[0].Type, MB_OK);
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
    ReadOutcome Out;
    Out.FileName = FileName;
    MessageBoxRecorder Boxes;
    Out.OpenFilesBefore = CountOpenFiles();
    GLuint Texture = UntouchedName;
    Out.Result = ReadTgaTexture(FileName, Texture, GL_LINEAR, GL_LINEAR, FromResource);
    Out.OpenFilesAfter = CountOpenFiles();
    Out.Texture = Texture;
    Out.Boxes = Boxes.Boxes();
    return Out;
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
  std::string Missing = Dir.Path("missing.tga");
  ExpectOneBox(Call(Missing, false), "File not found  - " + Missing, "TGA Texture");
  std::string Directory = Dir.Path("folder.tga");
  ASSERT_EQ(mkdir(Directory.c_str(), 0700), 0);
  ExpectOneBox(Call(Directory, false), "File not found  - " + Directory, "TGA Texture");
}

TEST_F(TgaSource, MissingResourceIsNotFound) {
  for (std::string Name : {"nosuchimage.tga", ".\\wall.tga", ".tga"})
    ExpectOneBox(Call(Name, true), "File not found in resource - " + Name, "TGA Texture");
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
    MessageBoxRecorder Boxes;
    int Before = CountOpenFiles();
    GLuint Texture = UntouchedName;
    EXPECT_ANY_THROW(ReadTgaTexture(FileName, Texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(Texture, UntouchedName);
    EXPECT_FALSE(LoadTextureImage(FileName, Texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(Texture, UntouchedName);
    EXPECT_TRUE(Boxes.Boxes().empty()) << Boxes.Boxes().front().Text;
    EXPECT_EQ(CountOpenFiles(), Before);
  }
  TempDir Dir;
};

TEST_F(TgaSilent, TenByteFile) {
  std::string Name = Dir.Path("ten.tga");
  WriteBytes(Name, Bytes(10, 0));
  ExpectSilentFailure(Name);
}

TEST_F(TgaSilent, FileThatCannotBeOpened) {
  std::string Name = Dir.Path("sock.tga");
  ASSERT_TRUE(MakeSocketFile(Name));
  ASSERT_TRUE(FileExists(Name));
  ExpectSilentFailure(Name);
}

// 65535 x 65535 x 4 bytes is far beyond the module's bound: refused before anything is read
// or allocated, so the process's peak memory stays where it was.
TEST_F(TgaSilent, HugeImageFromNineteenByteFile) {
  for (uint8_t Type : {uint8_t(2), uint8_t(10)}) {
    std::string Name = Dir.Path("huge" + std::to_string(Type) + ".tga");
    WriteBytes(Name, TgaFile(Fields(Type, 65535, 65535, 32), {0xFF}));
    long Before = PeakResidentKiB();
    ExpectSilentFailure(Name);
    EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024) << "type " << int(Type);
  }
}

// From a resource the same image is an allocation failure while reading it: the resource
// branch's "other failure" message.
TEST_F(TgaSource, HugeImageFromResource) {
  const Bytes Huge = TgaFile(Fields(2, 65535, 65535, 32), {0xFF});
  RegisterResourceCopy("huge", "TGA", Huge);
  long Before = PeakResidentKiB();
  ExpectOneBox(Call("huge.tga", true), "Unable to read from resource - huge.tga", "BMP Unit");
  ExpectOneBox(RunReader(ReadTgaTexture, Branch::Memory, Dir, "huge.tga", Huge, "TGA"),
               "Unable to read from resource - huge.tga", "BMP Unit");
  EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024);
}

// 8192 x 8192 x 4 bytes is within the bound, but a few bytes cannot hold its pixels: the short
// read's message, given before the 256 MiB buffer is allocated.
TEST_F(TgaSource, ShortDataOfLargeImageFailsBeforeAllocating) {
  for (uint8_t Type : {uint8_t(2), uint8_t(10)}) {
    SCOPED_TRACE(int(Type));
    Bytes File = TgaFile(Fields(Type, 8192, 8192, 32), {0xFF, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8});
    std::string Path = Dir.Path("large" + std::to_string(Type) + ".tga");
    WriteBytes(Path, File);
    std::string Name = "large" + std::to_string(Type);
    RegisterResourceCopy(Name, "TGA", File);
    long Before = PeakResidentKiB();
    ExpectOneBox(Call(Path, false), "Couldn't read file \"" + Path + "\".", "TGA File Error");
    ExpectOneBox(Call(Name + ".tga", true), "Unable to read from resource - " + Name + ".tga",
                 "BMP Unit");
    ExpectOneBox(RunReader(ReadTgaTexture, Branch::Memory, Dir, Name + ".tga", File, "TGA"),
                 "Unable to read from resource - " + Name + ".tga", "BMP Unit");
    EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024);
  }
}

// The decoder on its own: a header-only request gives the size and layout without pixels, and
// a caller that does not ask for the classic output gets grey as one or two channels, rows
// packed.
TEST(TgaDecoder, HeaderOnlyAndGreyKeptAsGrey) {
  namespace Core = OpenGLutils::Core;
  namespace Formats = OpenGLutils::Formats;
  const Bytes Grey = TgaFile(Fields(3, 3, 2, 8), {10, 20, 30, 40, 50, 60});
  Core::MemorySource Header(Grey.data(), Grey.size());
  Core::DecodeRequest OnlySize;
  OnlySize.HeaderOnly = true;
  const Core::Decoded Info = Formats::DecodeTga(Header, OnlySize);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info.Width, 3);
  EXPECT_EQ(Info.Height, 2);
  EXPECT_EQ(Info.Order, Core::Layout::Rgb);  // the classic readers' R = G = B
  EXPECT_EQ(Info.Pixels, nullptr);

  Core::MemorySource Source(Grey.data(), Grey.size());
  Core::DecodeRequest AsStored;
  AsStored.Classic = false;
  const Core::Decoded One = Formats::DecodeTga(Source, AsStored);
  ASSERT_TRUE(One);
  EXPECT_EQ(One.Order, Core::Layout::Grey);
  EXPECT_EQ(One.Stride, 3u);
  ASSERT_NE(One.Pixels, nullptr);
  EXPECT_EQ(Bytes(One.Pixels, One.Pixels + 6), Bytes({10, 20, 30, 40, 50, 60}));

  const Bytes WithAlpha = TgaFile(Fields(3, 1, 1, 16), {100, 50});
  Core::MemorySource Two(WithAlpha.data(), WithAlpha.size());
  const Core::Decoded Pair = Formats::DecodeTga(Two, AsStored);
  ASSERT_TRUE(Pair);
  EXPECT_EQ(Pair.Order, Core::Layout::GreyAlpha);
  EXPECT_EQ(Bytes(Pair.Pixels, Pair.Pixels + 2), Bytes({100, 50}));
}

// Through the front end a TGA loads like the other formats.
TEST_F(TgaSource, LoadsThroughLoadTextureImage) {
  std::string Name = Dir.Path("front.TGA");
  WriteBytes(Name, TgaFile(Fields(2, 1, 1, 24), {10, 20, 30}));
  MessageBoxRecorder Boxes;
  GLuint Texture = UntouchedName;
  ASSERT_TRUE(LoadTextureImage(Name, Texture, GL_LINEAR, GL_LINEAR, false));
  EXPECT_TRUE(Boxes.Boxes().empty());
  TexelImage Got = ReadTexture(Texture);
  ASSERT_EQ(Got.Width, 1);
  EXPECT_EQ(Got.At(0, 0)[0], 30);
  EXPECT_EQ(Got.At(0, 0)[2], 10);
}

}  // namespace
