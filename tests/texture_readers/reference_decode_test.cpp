// reference_decode_test.cpp - the readers' textures against ImageMagick's decode of the same
// files: 24- and 32-bit TGA, raw and run-length, from each corner and with an ID field, and
// 24-bit BMP with longer information headers, a colour table and top-down rows, odd widths
// included, where the rows of the pixel buffer must meet the upload's stride.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <cstdlib>
#include <tuple>

#include "OpenGLutils.h"

namespace {

// Noise with stretches of repeated pixels, so that the stream has runs, raw packets and packets
// that cross rows.
Picture Patchy(int W, int H, int Channels, unsigned Seed) {
  Picture P = NoisePicture(W, H, Channels, Seed);
  for (int K = 0; K < W * H; ++K)
    if ((K / 3) % 2 == 1)
      std::copy(P.Pixels.begin() + long(K - 1) * Channels, P.Pixels.begin() + long(K) * Channels,
                P.Pixels.begin() + long(K) * Channels);
  return P;
}

struct ReferenceCase {
  std::string Name;
  std::string Extension;
  int Channels;
  Bytes File;
  // ImageMagick widens 5- and 6-bit fields by repeating their bits (BMP) or by truncating
  // (TGA), where the readers round; either is at most 1 away.
  int Tolerance = 0;
};

std::ostream& operator<<(std::ostream& Os, const ReferenceCase& C) { return Os << C.Name; }

// Origin: descriptor bits 5 and 4; 8 alpha bits are declared for 32-bit pictures.
Bytes Tga(uint8_t Type, const Picture& P, uint8_t Origin = 0, uint8_t IdLength = 0) {
  TgaFields F;
  F.ImageType = Type;
  F.Width = uint16_t(P.Width);
  F.Height = uint16_t(P.Height);
  F.Depth = uint8_t(P.Channels * 8);
  F.Descriptor = uint8_t(Origin | (P.Channels == 4 ? 8 : 0));
  F.IdLength = IdLength;
  Picture Stored = InStoredOrder(P, Origin);
  Bytes Body(IdLength, 0x3C);
  Bytes Pixels = Type == 2 ? TgaPixels(Stored) : TgaRunLength(TgaPixels(Stored), Stored.Channels);
  Body.insert(Body.end(), Pixels.begin(), Pixels.end());
  return TgaFile(F, Body);
}

Bytes Bmp(const Picture& P, bool TopDown = false, uint32_t HeaderSize = 40, uint32_t ClrUsed = 0) {
  BmpFields F;
  F.Width = P.Width;
  F.Height = TopDown ? -P.Height : P.Height;
  F.HeaderSize = HeaderSize;
  F.ClrUsed = ClrUsed;
  if (ClrUsed) F.Gap = Bytes(2, 0x66);
  Bytes Block = BmpBlock(P, 0x99, TopDown);
  F.SizeImage = uint32_t(Block.size());
  return BmpFile(F, Bytes(size_t(ClrUsed) * 4, 0x44), Block);
}

// An index picture: Count different indices spread over W x H, with stretches of repeats.
Picture Indices(int W, int H, int Count, unsigned Seed) {
  Picture P = NoisePicture(W, H, 1, Seed);
  for (int K = 0; K < W * H; ++K)
    P.Pixels[size_t(K)] =
        (K / 4) % 3 == 1 && K > 0 ? P.Pixels[size_t(K - 1)] : uint8_t(P.Pixels[size_t(K)] % Count);
  return P;
}

Bytes PaletteBmp(const Picture& Idx, int Bits, int Colours, uint32_t ClrUsed, bool TopDown = false,
                 uint32_t Compression = 0, bool Core = false) {
  BmpFields F;
  F.Width = Idx.Width;
  F.Height = TopDown ? -Idx.Height : Idx.Height;
  F.BitCount = uint16_t(Bits);
  F.ClrUsed = ClrUsed;
  F.Compression = Compression;
  F.Core = Core;
  Bytes Block = Compression ? BmpRunLength(Idx, Bits) : BmpRows(Idx, Bits, TopDown);
  F.SizeImage = uint32_t(Block.size());
  return BmpFile(
      F, BmpPalette(NoiseColours(Colours, 3, unsigned(Bits * 7 + Colours)), Core ? 3 : 4), Block);
}

// 16- or 32-bit pixels: each of Picture's R, G, B (, A) bytes cut to its mask's width and put
// in its field. Masks empty: 16-bit 5-5-5 or 32-bit B, G, R, X with no bit fields.
Bytes FieldBmp(const Picture& P, int Bits, std::vector<uint32_t> Masks, uint32_t HeaderSize = 40,
               uint32_t Compression = 3, bool TopDown = false) {
  const std::vector<uint32_t> Used =
      Masks.empty() ? (Bits == 16 ? std::vector<uint32_t>{0x7C00, 0x3E0, 0x1F}
                                  : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF})
                    : Masks;
  Picture Stored;
  Stored.Width = P.Width;
  Stored.Height = P.Height;
  Stored.Channels = Bits / 8;
  for (int K = 0; K < P.Width * P.Height; ++K) {
    uint32_t V = Bits == 32 && Masks.empty() ? 0xA7000000u : 0;  // a fourth byte to be ignored
    for (size_t C = 0; C < Used.size(); ++C) {
      if (!Used[C]) continue;
      unsigned Shift = 0, Width = 0;
      while (!(Used[C] >> Shift & 1)) ++Shift;
      while (Shift + Width < 32 && (Used[C] >> (Shift + Width) & 1)) ++Width;
      const uint32_t Value = P.Pixels[size_t(K) * P.Channels + C] >> (8 - std::min(Width, 8u));
      V |= Value << Shift;
    }
    for (int B = 0; B < Bits / 8; ++B) Stored.Pixels.push_back(uint8_t(V >> (8 * B)));
  }
  BmpFields F;
  F.Width = P.Width;
  F.Height = TopDown ? -P.Height : P.Height;
  F.BitCount = uint16_t(Bits);
  F.Compression = Masks.empty() ? 0 : Compression;
  F.HeaderSize = HeaderSize;
  F.Masks = Masks;
  if (HeaderSize >= 108) F.Masks.resize(4, 0);
  if (HeaderSize >= 108) F.Masks.push_back(0x73524742);  // the colour space: sRGB
  Bytes Block = BmpRows(Stored, Bits, TopDown);
  F.SizeImage = uint32_t(Block.size());
  return BmpFile(F, {}, Block);
}

// Colour-mapped TGA: 8-bit indices into a map of EntryBits entries that starts at index First.
Bytes MappedTga(uint8_t Type, const Picture& Idx, int EntryBits, int Entries, uint16_t First,
                uint8_t Descriptor = 0) {
  TgaFields F;
  F.ImageType = Type;
  F.ColourMapType = 1;
  F.MapFirst = First;
  F.MapLength = uint16_t(Entries);
  F.MapEntrySize = uint8_t(EntryBits);
  F.Width = uint16_t(Idx.Width);
  F.Height = uint16_t(Idx.Height);
  F.Depth = 8;
  F.Descriptor = Descriptor;
  Picture Map = NoisePicture(Entries, 1, EntryBits == 32 ? 4 : 3, unsigned(EntryBits + Entries));
  Bytes Body = EntryBits == 32 ? TgaPixels(Map) : EntryBits == 24 ? TgaPixels(Map) : Bytes();
  if (EntryBits <= 16)
    for (int K = 0; K < Entries; ++K) {
      const uint8_t* C = Map.At(K, 0);
      unsigned V = unsigned(C[0] >> 3) << 10 | unsigned(C[1] >> 3) << 5 | C[2] >> 3 | (K % 2) << 15;
      Body.push_back(uint8_t(V));
      Body.push_back(uint8_t(V >> 8));
    }
  Picture Stored = InStoredOrder(Idx, Descriptor);
  Bytes Pixels = Type == 1 ? Stored.Pixels : TgaRunLength(Stored.Pixels, 1);
  Body.insert(Body.end(), Pixels.begin(), Pixels.end());
  return TgaFile(F, Body);
}

// Grey (8 bits, or 16 of grey and alpha) and 15/16-bit true-colour TGA pictures.
Bytes GreyTga(uint8_t Type, const Picture& P, uint8_t Descriptor = 0) {
  TgaFields F;
  F.ImageType = Type;
  F.Width = uint16_t(P.Width);
  F.Height = uint16_t(P.Height);
  F.Depth = uint8_t(P.Channels * 8);
  F.Descriptor = uint8_t(Descriptor | (P.Channels == 2 ? 8 : 0));
  Bytes Stored = StoredBytes(P, Descriptor);
  return TgaFile(F, Type == 3 ? Stored : TgaRunLength(Stored, P.Channels));
}

Bytes FiveBitTga(uint8_t Type, const Picture& P, int Depth, uint8_t Descriptor = 0) {
  TgaFields F;
  F.ImageType = Type;
  F.Width = uint16_t(P.Width);
  F.Height = uint16_t(P.Height);
  F.Depth = uint8_t(Depth);
  F.Descriptor = uint8_t(Descriptor | (P.Channels == 4 ? 1 : 0));
  Picture S = InStoredOrder(P, Descriptor);
  Bytes Stored;
  for (int K = 0; K < P.Width * P.Height; ++K) {
    const uint8_t* C = &S.Pixels[size_t(K) * P.Channels];
    unsigned V = unsigned(C[0] >> 3) << 10 | unsigned(C[1] >> 3) << 5 | C[2] >> 3;
    if (P.Channels == 4 && C[3] >= 128) V |= 0x8000;
    Stored.push_back(uint8_t(V));
    Stored.push_back(uint8_t(V >> 8));
  }
  return TgaFile(F, Type == 2 ? Stored : TgaRunLength(Stored, 2));
}

void AddVariantCases(std::vector<ReferenceCase>& Cases) {
  // BMP palettes: 1, 4 and 8 bits, biClrUsed 0 (2^bits entries) or fewer, top-down rows, the
  // core header's 3-byte entries; run-length RLE8 and RLE4.
  Cases.push_back({"Bmp1Bit9x3", ".bmp", 3, PaletteBmp(Indices(9, 3, 2, 1), 1, 2, 0)});
  Cases.push_back(
      {"Bmp1BitTopDown33x2", ".bmp", 3, PaletteBmp(Indices(33, 2, 2, 2), 1, 2, 2, true)});
  Cases.push_back({"Bmp4Bit5x3", ".bmp", 3, PaletteBmp(Indices(5, 3, 16, 3), 4, 16, 0)});
  Cases.push_back(
      {"Bmp4Bit6Colours7x4TopDown", ".bmp", 3, PaletteBmp(Indices(7, 4, 6, 4), 4, 6, 6, true)});
  Cases.push_back({"Bmp8Bit6x5", ".bmp", 3, PaletteBmp(Indices(6, 5, 256, 5), 8, 256, 0)});
  Cases.push_back(
      {"Bmp8Bit20Colours5x3TopDown", ".bmp", 3, PaletteBmp(Indices(5, 3, 20, 6), 8, 20, 20, true)});
  Cases.push_back(
      {"BmpCore1Bit9x2", ".bmp", 3, PaletteBmp(Indices(9, 2, 2, 7), 1, 2, 0, false, 0, true)});
  Cases.push_back(
      {"BmpCore4Bit5x3", ".bmp", 3, PaletteBmp(Indices(5, 3, 16, 8), 4, 16, 0, false, 0, true)});
  Cases.push_back(
      {"BmpCore8Bit3x3", ".bmp", 3, PaletteBmp(Indices(3, 3, 256, 9), 8, 256, 0, false, 0, true)});
  {
    BmpFields F;
    F.Core = true;
    F.Width = 5;
    F.Height = 3;
    Picture P = NoisePicture(5, 3, 3, 10);
    Cases.push_back({"BmpCore24Bit5x3", ".bmp", 3, BmpFile(F, {}, BmpBlock(P, 0))});
  }
  Cases.push_back(
      {"BmpRle8_37x5", ".bmp", 3, PaletteBmp(Indices(37, 5, 9, 11), 8, 9, 9, false, 1)});
  Cases.push_back(
      {"BmpRle8_300x2", ".bmp", 3, PaletteBmp(Indices(300, 2, 3, 12), 8, 256, 0, false, 1)});
  Cases.push_back(
      {"BmpRle4_37x5", ".bmp", 3, PaletteBmp(Indices(37, 5, 16, 13), 4, 16, 0, false, 2)});
  Cases.push_back(
      {"BmpRle4_6Colours11x3", ".bmp", 3, PaletteBmp(Indices(11, 3, 6, 14), 4, 6, 6, false, 2)});
  {
    // A delta and an early end of line: the pixels they pass over show index 0.
    BmpFields F;
    F.Width = 6;
    F.Height = 4;
    F.BitCount = 8;
    F.Compression = 1;
    F.ClrUsed = 4;
    Bytes Stream = {6, 1, 0, 0, 2, 2, 0, 2, 2, 1, 2, 3, 0, 0, 0, 6, 3, 1, 2, 0, 1, 2, 0, 1};
    F.SizeImage = uint32_t(Stream.size());
    Cases.push_back({"BmpRle8DeltaAndEarlyEnds6x4", ".bmp", 3,
                     BmpFile(F, BmpPalette(NoiseColours(4, 3, 15)), Stream)});
    // Short runs and a stretch that end well inside their rows, each followed by an end of
    // line: what lies past them shows index 0, not the run's colour.
    F.Width = 9;
    F.Height = 3;
    Bytes Short = {1, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 5, 2, 0, 0, 0, 1};
    F.SizeImage = uint32_t(Short.size());
    Cases.push_back({"BmpRle8ShortPacketsThenEnds9x3", ".bmp", 3,
                     BmpFile(F, BmpPalette(NoiseColours(4, 3, 19)), Short)});
    F.Width = 6;
    F.Height = 4;
    F.BitCount = 4;
    F.Compression = 2;
    Bytes Nibbles = {6, 0x12, 0, 0, 3, 0x33, 0, 2, 1, 1, 0, 0, 0, 6, 0x21, 0x30, 0x12, 0, 0, 1};
    F.SizeImage = uint32_t(Nibbles.size());
    Cases.push_back({"BmpRle4DeltaAndEarlyEnds6x4", ".bmp", 3,
                     BmpFile(F, BmpPalette(NoiseColours(4, 3, 16)), Nibbles)});
  }
  // 16 and 32 bits: 5-5-5 without bit fields, 5-6-5 with them, 32-bit B, G, R, X (the fourth
  // byte ignored), 8-bit fields in other orders, an alpha mask in a V4/V5 header. (ImageMagick
  // widens 4-bit fields by a shift alone: those are in bmp_reader_test.)
  Cases.push_back({"Bmp16Bit555_8x4", ".bmp", 3, FieldBmp(NoisePicture(8, 4, 3, 17), 16, {}), 1});
  Cases.push_back({"Bmp16Bit565_8x4", ".bmp", 3,
                   FieldBmp(NoisePicture(8, 4, 3, 18), 16, {0xF800, 0x7E0, 0x1F}), 1});
  Cases.push_back({"Bmp16Bit565V5TopDown4x8", ".bmp", 3,
                   FieldBmp(NoisePicture(4, 8, 3, 19), 16, {0xF800, 0x7E0, 0x1F}, 124, 3, true),
                   1});
  Cases.push_back({"Bmp32BitRgb5x3", ".bmp", 3, FieldBmp(NoisePicture(5, 3, 3, 21), 32, {})});
  Cases.push_back({"Bmp32BitRgbTopDown3x2", ".bmp", 3,
                   FieldBmp(NoisePicture(3, 2, 3, 22), 32, {}, 40, 0, true)});
  Cases.push_back({"Bmp32BitFieldsRgbx5x3", ".bmp", 3,
                   FieldBmp(NoisePicture(5, 3, 3, 23), 32, {0xFF, 0xFF00, 0xFF0000})});
  Cases.push_back(
      {"Bmp32BitAlphaV5_5x3", ".bmp", 4,
       FieldBmp(NoisePicture(5, 3, 4, 24), 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124)});
  Cases.push_back({"Bmp32BitAlphaV4Abgr7x2TopDown", ".bmp", 4,
                   FieldBmp(NoisePicture(7, 2, 4, 25), 32, {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
                            108, 3, true)});

  // TGA colour-mapped: 24, 32, 16 and 15-bit entries, a first entry index, run-length, origins.
  Cases.push_back({"TgaMapped24_5x3", ".tga", 3, MappedTga(1, Indices(5, 3, 40, 31), 24, 40, 0)});
  Cases.push_back({"TgaMapped32_5x3", ".tga", 4, MappedTga(1, Indices(5, 3, 12, 32), 32, 12, 0)});
  Cases.push_back({"TgaMapped15_8x4", ".tga", 3, MappedTga(1, Indices(8, 4, 7, 33), 15, 7, 0), 1});
  Cases.push_back({"TgaMapped24First10_6x3", ".tga", 3, [] {
                     Picture Idx = Indices(6, 3, 20, 34);
                     for (uint8_t& I : Idx.Pixels) I = uint8_t(I + 10);
                     return MappedTga(1, Idx, 24, 20, 10);
                   }()});
  Cases.push_back({"TgaMappedRle24_9x4", ".tga", 3, MappedTga(9, Indices(9, 4, 5, 35), 24, 5, 0)});
  Cases.push_back({"TgaMappedRle32TopLeft5x3", ".tga", 4,
                   MappedTga(9, Indices(5, 3, 9, 36), 32, 9, 0, TgaTopDown)});
  Cases.push_back({"TgaMappedRle24TopRight7x2", ".tga", 3,
                   MappedTga(9, Indices(7, 2, 9, 37), 24, 9, 0, TgaTopDown | TgaRightToLeft)});
  // Grey, 8 bits (ImageMagick takes 16-bit grey for colour: those are in tga_reader_test).
  Cases.push_back({"TgaGrey8_5x3", ".tga", 3, GreyTga(3, NoisePicture(5, 3, 1, 38))});
  Cases.push_back(
      {"TgaGrey8TopLeft7x2", ".tga", 3, GreyTga(3, NoisePicture(7, 2, 1, 39), TgaTopDown)});
  Cases.push_back({"TgaGreyRle8_9x4", ".tga", 3, GreyTga(11, Indices(9, 4, 256, 40))});
  // 15 and 16-bit true colour; 16 bits with an alpha bit declared give four channels.
  Cases.push_back({"Tga15Bit8x4", ".tga", 3, FiveBitTga(2, NoisePicture(8, 4, 3, 43), 15), 1});
  Cases.push_back(
      {"Tga16BitNoAlphaBits8x2", ".tga", 3, FiveBitTga(2, NoisePicture(8, 2, 3, 44), 16), 1});
  Cases.push_back({"Tga16BitAlpha8x4TopLeft", ".tga", 4,
                   FiveBitTga(2, NoisePicture(8, 4, 4, 45), 16, TgaTopDown), 1});
  Cases.push_back({"TgaRle16BitAlpha16x2", ".tga", 4, FiveBitTga(10, Patchy(16, 2, 4, 46), 16), 1});
}

std::vector<ReferenceCase> ReferenceCases() {
  std::vector<ReferenceCase> Cases;
  struct Size {
    int W, H;
  };
  for (Size S : {Size{2, 4}, Size{5, 3}, Size{7, 2}, Size{1, 4}, Size{6, 8}}) {
    std::string Size = std::to_string(S.W) + "x" + std::to_string(S.H);
    unsigned Seed = unsigned(S.W * 31 + S.H);
    Cases.push_back({"Tga24Raw" + Size, ".tga", 3, Tga(2, NoisePicture(S.W, S.H, 3, Seed))});
    Cases.push_back({"Tga24Rle" + Size, ".tga", 3, Tga(10, Patchy(S.W, S.H, 3, Seed + 1))});
    Cases.push_back({"Tga32Raw" + Size, ".tga", 4, Tga(2, NoisePicture(S.W, S.H, 4, Seed + 2))});
    Cases.push_back({"Tga32Rle" + Size, ".tga", 4, Tga(10, Patchy(S.W, S.H, 4, Seed + 3))});
    Cases.push_back({"Bmp24" + Size, ".bmp", 3, Bmp(NoisePicture(S.W, S.H, 3, Seed + 4))});
  }
  for (Size S : {Size{2, 4}, Size{5, 3}}) {
    std::string Size = std::to_string(S.W) + "x" + std::to_string(S.H);
    unsigned Seed = unsigned(S.W * 17 + S.H);
    Cases.push_back(
        {"Tga24RawTopLeft" + Size, ".tga", 3, Tga(2, NoisePicture(S.W, S.H, 3, Seed), TgaTopDown)});
    Cases.push_back({"Tga24RawBottomRight" + Size, ".tga", 3,
                     Tga(2, NoisePicture(S.W, S.H, 3, Seed + 1), TgaRightToLeft)});
    Cases.push_back({"Tga32RleTopRight" + Size, ".tga", 4,
                     Tga(10, Patchy(S.W, S.H, 4, Seed + 2), TgaTopDown | TgaRightToLeft)});
    Cases.push_back({"Tga32RawId5TopLeft" + Size, ".tga", 4,
                     Tga(2, NoisePicture(S.W, S.H, 4, Seed + 3), TgaTopDown, 5)});
    Cases.push_back(
        {"Tga24RleId255" + Size, ".tga", 3, Tga(10, Patchy(S.W, S.H, 3, Seed + 4), 0, 255)});
    Cases.push_back(
        {"Bmp24TopDown" + Size, ".bmp", 3, Bmp(NoisePicture(S.W, S.H, 3, Seed + 5), true)});
    Cases.push_back({"Bmp24InfoHeader124" + Size, ".bmp", 3,
                     Bmp(NoisePicture(S.W, S.H, 3, Seed + 6), false, 124)});
    Cases.push_back({"Bmp24InfoHeader108TableTopDown" + Size, ".bmp", 3,
                     Bmp(NoisePicture(S.W, S.H, 3, Seed + 7), true, 108, 4)});
  }
  AddVariantCases(Cases);
  return Cases;
}

// ImageMagick's decode, rows top first, turned into the pixel buffer's order (bottom row
// first). ImageMagick keeps a TGA's rows in stored order and only notes the orientation, so
// -auto-orient puts them upright.
Picture ReferenceDecode(const std::string& Path, int W, int H, int Channels) {
  std::string Out = Path + (Channels == 4 ? ".rgba" : ".rgb");
  std::string Command = std::string(CONVERT_PROGRAM) + " " + ShellQuote(Path) +
                        " -auto-orient -depth 8 " + (Channels == 4 ? "rgba:" : "rgb:") +
                        ShellQuote(Out);
  EXPECT_EQ(RunCommand(Command), 0) << Command;
  Bytes Raw = ReadBytes(Out);
  Picture P;
  P.Width = W;
  P.Height = H;
  P.Channels = Channels;
  size_t RowBytes = size_t(W) * Channels;
  EXPECT_EQ(Raw.size(), RowBytes * H) << Command;
  if (Raw.size() != RowBytes * H) return Picture();
  for (int R = H - 1; R >= 0; --R)
    P.Pixels.insert(P.Pixels.end(), Raw.begin() + long(R * RowBytes),
                    Raw.begin() + long((R + 1) * RowBytes));
  return P;
}

class ReferenceDecodeTest
    : public GLTextureTest,
      public ::testing::WithParamInterface<std::tuple<ReferenceCase, Branch>> {};

TEST_P(ReferenceDecodeTest, TextureMatchesImageMagick) {
  const ReferenceCase& C = std::get<0>(GetParam());
  const Branch Branch = std::get<1>(GetParam());
  TempDir Dir;
  ReadOutcome Out = RunReader(C.Extension == ".tga" ? ReadTgaTexture : ReadBmpTexture, Branch, Dir,
                              C.Name + C.Extension, C.File, C.Extension == ".tga" ? "TGA" : "BMP");
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  ASSERT_TRUE(Out.Result);
  ASSERT_TRUE(Out.Boxes.empty()) << Out.Boxes.front().Text;

  const bool Core = C.Extension == ".bmp" && C.File[14] == 12;
  int W = C.Extension == ".tga" ? C.File[12] | C.File[13] << 8 : C.File[18] | C.File[19] << 8;
  // BMP: the magnitude of biHeight, negative for top-down rows (the core header's is 16 bits).
  int H = C.Extension == ".tga" ? C.File[14] | C.File[15] << 8
          : Core                ? C.File[20] | C.File[21] << 8
                                : std::abs(int16_t(C.File[22] | C.File[23] << 8));
  // ImageMagick reads the file written for the file branch.
  TempDir ReferenceDir;
  const std::string Path = ReferenceDir.Path(C.Name + C.Extension);
  WriteBytes(Path, C.File);
  Picture Reference = ReferenceDecode(Path, W, H, C.Channels);
  ASSERT_EQ(Reference.Width, W);
  ExpectTextureHolds(Out.Texture, Reference, C.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReferenceDecodeTest,
                         ::testing::Combine(::testing::ValuesIn(ReferenceCases()),
                                            ::testing::Values(Branch::File, Branch::Resource)),
                         [](const ::testing::TestParamInfo<std::tuple<ReferenceCase, Branch>>& p) {
                           return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
                         });

}  // namespace
