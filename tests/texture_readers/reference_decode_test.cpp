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
  Picture p = NoisePicture(W, H, Channels, Seed);
  for (int k = 0; k < W * H; ++k)
    if ((k / 3) % 2 == 1)
      std::copy(p.Pixels.begin() + long(k - 1) * Channels, p.Pixels.begin() + long(k) * Channels,
                p.Pixels.begin() + long(k) * Channels);
  return p;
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

std::ostream& operator<<(std::ostream& os, const ReferenceCase& c) { return os << c.Name; }

// Origin: descriptor bits 5 and 4; 8 alpha bits are declared for 32-bit pictures.
Bytes Tga(uint8_t Type, const Picture& P, uint8_t Origin = 0, uint8_t IdLength = 0) {
  TgaFields f;
  f.ImageType = Type;
  f.Width = uint16_t(P.Width);
  f.Height = uint16_t(P.Height);
  f.Depth = uint8_t(P.Channels * 8);
  f.Descriptor = uint8_t(Origin | (P.Channels == 4 ? 8 : 0));
  f.IdLength = IdLength;
  Picture stored = InStoredOrder(P, Origin);
  Bytes body(IdLength, 0x3C);
  Bytes pixels = Type == 2 ? TgaPixels(stored) : TgaRunLength(TgaPixels(stored), stored.Channels);
  body.insert(body.end(), pixels.begin(), pixels.end());
  return TgaFile(f, body);
}

Bytes Bmp(const Picture& P, bool TopDown = false, uint32_t HeaderSize = 40, uint32_t ClrUsed = 0) {
  BmpFields f;
  f.Width = P.Width;
  f.Height = TopDown ? -P.Height : P.Height;
  f.HeaderSize = HeaderSize;
  f.ClrUsed = ClrUsed;
  if (ClrUsed) f.Gap = Bytes(2, 0x66);
  Bytes block = BmpBlock(P, 0x99, TopDown);
  f.SizeImage = uint32_t(block.size());
  return BmpFile(f, Bytes(size_t(ClrUsed) * 4, 0x44), block);
}

// An index picture: Count different indices spread over W x H, with stretches of repeats.
Picture Indices(int W, int H, int Count, unsigned Seed) {
  Picture p = NoisePicture(W, H, 1, Seed);
  for (int k = 0; k < W * H; ++k)
    p.Pixels[size_t(k)] =
        (k / 4) % 3 == 1 && k > 0 ? p.Pixels[size_t(k - 1)] : uint8_t(p.Pixels[size_t(k)] % Count);
  return p;
}

Bytes PaletteBmp(const Picture& Idx, int Bits, int Colours, uint32_t ClrUsed, bool TopDown = false,
                 uint32_t Compression = 0, bool Core = false) {
  BmpFields f;
  f.Width = Idx.Width;
  f.Height = TopDown ? -Idx.Height : Idx.Height;
  f.BitCount = uint16_t(Bits);
  f.ClrUsed = ClrUsed;
  f.Compression = Compression;
  f.Core = Core;
  Bytes block = Compression ? BmpRunLength(Idx, Bits) : BmpRows(Idx, Bits, TopDown);
  f.SizeImage = uint32_t(block.size());
  return BmpFile(
      f, BmpPalette(NoiseColours(Colours, 3, unsigned(Bits * 7 + Colours)), Core ? 3 : 4), block);
}

// 16- or 32-bit pixels: each of Picture's R, G, B (, A) bytes cut to its mask's width and put
// in its field. Masks empty: 16-bit 5-5-5 or 32-bit B, G, R, X with no bit fields.
Bytes FieldBmp(const Picture& P, int Bits, std::vector<uint32_t> Masks, uint32_t HeaderSize = 40,
               uint32_t Compression = 3, bool TopDown = false) {
  const std::vector<uint32_t> used =
      Masks.empty() ? (Bits == 16 ? std::vector<uint32_t>{0x7C00, 0x3E0, 0x1F}
                                  : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF})
                    : Masks;
  Picture stored;
  stored.Width = P.Width;
  stored.Height = P.Height;
  stored.Channels = Bits / 8;
  for (int k = 0; k < P.Width * P.Height; ++k) {
    uint32_t v = Bits == 32 && Masks.empty() ? 0xA7000000u : 0;  // a fourth byte to be ignored
    for (size_t c = 0; c < used.size(); ++c) {
      if (!used[c]) continue;
      unsigned shift = 0, width = 0;
      while (!(used[c] >> shift & 1)) ++shift;
      while (shift + width < 32 && (used[c] >> (shift + width) & 1)) ++width;
      const uint32_t value = P.Pixels[size_t(k) * P.Channels + c] >> (8 - std::min(width, 8u));
      v |= value << shift;
    }
    for (int b = 0; b < Bits / 8; ++b) stored.Pixels.push_back(uint8_t(v >> (8 * b)));
  }
  BmpFields f;
  f.Width = P.Width;
  f.Height = TopDown ? -P.Height : P.Height;
  f.BitCount = uint16_t(Bits);
  f.Compression = Masks.empty() ? 0 : Compression;
  f.HeaderSize = HeaderSize;
  f.Masks = Masks;
  if (HeaderSize >= 108) f.Masks.resize(4, 0);
  if (HeaderSize >= 108) f.Masks.push_back(0x73524742);  // the colour space: sRGB
  Bytes block = BmpRows(stored, Bits, TopDown);
  f.SizeImage = uint32_t(block.size());
  return BmpFile(f, {}, block);
}

// Colour-mapped TGA: 8-bit indices into a map of EntryBits entries that starts at index First.
Bytes MappedTga(uint8_t Type, const Picture& Idx, int EntryBits, int Entries, uint16_t First,
                uint8_t Descriptor = 0) {
  TgaFields f;
  f.ImageType = Type;
  f.ColourMapType = 1;
  f.MapFirst = First;
  f.MapLength = uint16_t(Entries);
  f.MapEntrySize = uint8_t(EntryBits);
  f.Width = uint16_t(Idx.Width);
  f.Height = uint16_t(Idx.Height);
  f.Depth = 8;
  f.Descriptor = Descriptor;
  Picture map = NoisePicture(Entries, 1, EntryBits == 32 ? 4 : 3, unsigned(EntryBits + Entries));
  Bytes body = EntryBits == 32 ? TgaPixels(map) : EntryBits == 24 ? TgaPixels(map) : Bytes();
  if (EntryBits <= 16)
    for (int k = 0; k < Entries; ++k) {
      const uint8_t* c = map.At(k, 0);
      unsigned v = unsigned(c[0] >> 3) << 10 | unsigned(c[1] >> 3) << 5 | c[2] >> 3 | (k % 2) << 15;
      body.push_back(uint8_t(v));
      body.push_back(uint8_t(v >> 8));
    }
  Picture stored = InStoredOrder(Idx, Descriptor);
  Bytes pixels = Type == 1 ? stored.Pixels : TgaRunLength(stored.Pixels, 1);
  body.insert(body.end(), pixels.begin(), pixels.end());
  return TgaFile(f, body);
}

// Grey (8 bits, or 16 of grey and alpha) and 15/16-bit true-colour TGA pictures.
Bytes GreyTga(uint8_t Type, const Picture& P, uint8_t Descriptor = 0) {
  TgaFields f;
  f.ImageType = Type;
  f.Width = uint16_t(P.Width);
  f.Height = uint16_t(P.Height);
  f.Depth = uint8_t(P.Channels * 8);
  f.Descriptor = uint8_t(Descriptor | (P.Channels == 2 ? 8 : 0));
  Bytes stored = StoredBytes(P, Descriptor);
  return TgaFile(f, Type == 3 ? stored : TgaRunLength(stored, P.Channels));
}

Bytes FiveBitTga(uint8_t Type, const Picture& P, int Depth, uint8_t Descriptor = 0) {
  TgaFields f;
  f.ImageType = Type;
  f.Width = uint16_t(P.Width);
  f.Height = uint16_t(P.Height);
  f.Depth = uint8_t(Depth);
  f.Descriptor = uint8_t(Descriptor | (P.Channels == 4 ? 1 : 0));
  Picture s = InStoredOrder(P, Descriptor);
  Bytes stored;
  for (int k = 0; k < P.Width * P.Height; ++k) {
    const uint8_t* c = &s.Pixels[size_t(k) * P.Channels];
    unsigned v = unsigned(c[0] >> 3) << 10 | unsigned(c[1] >> 3) << 5 | c[2] >> 3;
    if (P.Channels == 4 && c[3] >= 128) v |= 0x8000;
    stored.push_back(uint8_t(v));
    stored.push_back(uint8_t(v >> 8));
  }
  return TgaFile(f, Type == 2 ? stored : TgaRunLength(stored, 2));
}

void AddVariantCases(std::vector<ReferenceCase>& cases) {
  // BMP palettes: 1, 4 and 8 bits, biClrUsed 0 (2^bits entries) or fewer, top-down rows, the
  // core header's 3-byte entries; run-length RLE8 and RLE4.
  cases.push_back({"Bmp1Bit9x3", ".bmp", 3, PaletteBmp(Indices(9, 3, 2, 1), 1, 2, 0)});
  cases.push_back(
      {"Bmp1BitTopDown33x2", ".bmp", 3, PaletteBmp(Indices(33, 2, 2, 2), 1, 2, 2, true)});
  cases.push_back({"Bmp4Bit5x3", ".bmp", 3, PaletteBmp(Indices(5, 3, 16, 3), 4, 16, 0)});
  cases.push_back(
      {"Bmp4Bit6Colours7x4TopDown", ".bmp", 3, PaletteBmp(Indices(7, 4, 6, 4), 4, 6, 6, true)});
  cases.push_back({"Bmp8Bit6x5", ".bmp", 3, PaletteBmp(Indices(6, 5, 256, 5), 8, 256, 0)});
  cases.push_back(
      {"Bmp8Bit20Colours5x3TopDown", ".bmp", 3, PaletteBmp(Indices(5, 3, 20, 6), 8, 20, 20, true)});
  cases.push_back(
      {"BmpCore1Bit9x2", ".bmp", 3, PaletteBmp(Indices(9, 2, 2, 7), 1, 2, 0, false, 0, true)});
  cases.push_back(
      {"BmpCore4Bit5x3", ".bmp", 3, PaletteBmp(Indices(5, 3, 16, 8), 4, 16, 0, false, 0, true)});
  cases.push_back(
      {"BmpCore8Bit3x3", ".bmp", 3, PaletteBmp(Indices(3, 3, 256, 9), 8, 256, 0, false, 0, true)});
  {
    BmpFields f;
    f.Core = true;
    f.Width = 5;
    f.Height = 3;
    Picture p = NoisePicture(5, 3, 3, 10);
    cases.push_back({"BmpCore24Bit5x3", ".bmp", 3, BmpFile(f, {}, BmpBlock(p, 0))});
  }
  cases.push_back(
      {"BmpRle8_37x5", ".bmp", 3, PaletteBmp(Indices(37, 5, 9, 11), 8, 9, 9, false, 1)});
  cases.push_back(
      {"BmpRle8_300x2", ".bmp", 3, PaletteBmp(Indices(300, 2, 3, 12), 8, 256, 0, false, 1)});
  cases.push_back(
      {"BmpRle4_37x5", ".bmp", 3, PaletteBmp(Indices(37, 5, 16, 13), 4, 16, 0, false, 2)});
  cases.push_back(
      {"BmpRle4_6Colours11x3", ".bmp", 3, PaletteBmp(Indices(11, 3, 6, 14), 4, 6, 6, false, 2)});
  {
    // A delta and an early end of line: the pixels they pass over show index 0.
    BmpFields f;
    f.Width = 6;
    f.Height = 4;
    f.BitCount = 8;
    f.Compression = 1;
    f.ClrUsed = 4;
    Bytes stream = {6, 1, 0, 0, 2, 2, 0, 2, 2, 1, 2, 3, 0, 0, 0, 6, 3, 1, 2, 0, 1, 2, 0, 1};
    f.SizeImage = uint32_t(stream.size());
    cases.push_back({"BmpRle8DeltaAndEarlyEnds6x4", ".bmp", 3,
                     BmpFile(f, BmpPalette(NoiseColours(4, 3, 15)), stream)});
    f.BitCount = 4;
    f.Compression = 2;
    Bytes nibbles = {6, 0x12, 0, 0, 3, 0x33, 0, 2, 1, 1, 0, 0, 0, 6, 0x21, 0x30, 0x12, 0, 0, 1};
    f.SizeImage = uint32_t(nibbles.size());
    cases.push_back({"BmpRle4DeltaAndEarlyEnds6x4", ".bmp", 3,
                     BmpFile(f, BmpPalette(NoiseColours(4, 3, 16)), nibbles)});
  }
  // 16 and 32 bits: 5-5-5 without bit fields, 5-6-5 with them, 32-bit B, G, R, X (the fourth
  // byte ignored), 8-bit fields in other orders, an alpha mask in a V4/V5 header. (ImageMagick
  // widens 4-bit fields by a shift alone: those are in bmp_reader_test.)
  cases.push_back({"Bmp16Bit555_8x4", ".bmp", 3, FieldBmp(NoisePicture(8, 4, 3, 17), 16, {}), 1});
  cases.push_back({"Bmp16Bit565_8x4", ".bmp", 3,
                   FieldBmp(NoisePicture(8, 4, 3, 18), 16, {0xF800, 0x7E0, 0x1F}), 1});
  cases.push_back({"Bmp16Bit565V5TopDown4x8", ".bmp", 3,
                   FieldBmp(NoisePicture(4, 8, 3, 19), 16, {0xF800, 0x7E0, 0x1F}, 124, 3, true),
                   1});
  cases.push_back({"Bmp32BitRgb5x3", ".bmp", 3, FieldBmp(NoisePicture(5, 3, 3, 21), 32, {})});
  cases.push_back({"Bmp32BitRgbTopDown3x2", ".bmp", 3,
                   FieldBmp(NoisePicture(3, 2, 3, 22), 32, {}, 40, 0, true)});
  cases.push_back({"Bmp32BitFieldsRgbx5x3", ".bmp", 3,
                   FieldBmp(NoisePicture(5, 3, 3, 23), 32, {0xFF, 0xFF00, 0xFF0000})});
  cases.push_back(
      {"Bmp32BitAlphaV5_5x3", ".bmp", 4,
       FieldBmp(NoisePicture(5, 3, 4, 24), 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124)});
  cases.push_back({"Bmp32BitAlphaV4Abgr7x2TopDown", ".bmp", 4,
                   FieldBmp(NoisePicture(7, 2, 4, 25), 32, {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
                            108, 3, true)});

  // TGA colour-mapped: 24, 32, 16 and 15-bit entries, a first entry index, run-length, origins.
  cases.push_back({"TgaMapped24_5x3", ".tga", 3, MappedTga(1, Indices(5, 3, 40, 31), 24, 40, 0)});
  cases.push_back({"TgaMapped32_5x3", ".tga", 4, MappedTga(1, Indices(5, 3, 12, 32), 32, 12, 0)});
  cases.push_back({"TgaMapped15_8x4", ".tga", 3, MappedTga(1, Indices(8, 4, 7, 33), 15, 7, 0), 1});
  cases.push_back({"TgaMapped24First10_6x3", ".tga", 3, [] {
                     Picture idx = Indices(6, 3, 20, 34);
                     for (uint8_t& i : idx.Pixels) i = uint8_t(i + 10);
                     return MappedTga(1, idx, 24, 20, 10);
                   }()});
  cases.push_back({"TgaMappedRle24_9x4", ".tga", 3, MappedTga(9, Indices(9, 4, 5, 35), 24, 5, 0)});
  cases.push_back({"TgaMappedRle32TopLeft5x3", ".tga", 4,
                   MappedTga(9, Indices(5, 3, 9, 36), 32, 9, 0, TgaTopDown)});
  cases.push_back({"TgaMappedRle24TopRight7x2", ".tga", 3,
                   MappedTga(9, Indices(7, 2, 9, 37), 24, 9, 0, TgaTopDown | TgaRightToLeft)});
  // Grey, 8 bits (ImageMagick takes 16-bit grey for colour: those are in tga_reader_test).
  cases.push_back({"TgaGrey8_5x3", ".tga", 3, GreyTga(3, NoisePicture(5, 3, 1, 38))});
  cases.push_back(
      {"TgaGrey8TopLeft7x2", ".tga", 3, GreyTga(3, NoisePicture(7, 2, 1, 39), TgaTopDown)});
  cases.push_back({"TgaGreyRle8_9x4", ".tga", 3, GreyTga(11, Indices(9, 4, 256, 40))});
  // 15 and 16-bit true colour; 16 bits with an alpha bit declared give four channels.
  cases.push_back({"Tga15Bit8x4", ".tga", 3, FiveBitTga(2, NoisePicture(8, 4, 3, 43), 15), 1});
  cases.push_back(
      {"Tga16BitNoAlphaBits8x2", ".tga", 3, FiveBitTga(2, NoisePicture(8, 2, 3, 44), 16), 1});
  cases.push_back({"Tga16BitAlpha8x4TopLeft", ".tga", 4,
                   FiveBitTga(2, NoisePicture(8, 4, 4, 45), 16, TgaTopDown), 1});
  cases.push_back({"TgaRle16BitAlpha16x2", ".tga", 4, FiveBitTga(10, Patchy(16, 2, 4, 46), 16), 1});
}

std::vector<ReferenceCase> ReferenceCases() {
  std::vector<ReferenceCase> cases;
  struct Size {
    int W, H;
  };
  for (Size s : {Size{2, 4}, Size{5, 3}, Size{7, 2}, Size{1, 4}, Size{6, 8}}) {
    std::string size = std::to_string(s.W) + "x" + std::to_string(s.H);
    unsigned seed = unsigned(s.W * 31 + s.H);
    cases.push_back({"Tga24Raw" + size, ".tga", 3, Tga(2, NoisePicture(s.W, s.H, 3, seed))});
    cases.push_back({"Tga24Rle" + size, ".tga", 3, Tga(10, Patchy(s.W, s.H, 3, seed + 1))});
    cases.push_back({"Tga32Raw" + size, ".tga", 4, Tga(2, NoisePicture(s.W, s.H, 4, seed + 2))});
    cases.push_back({"Tga32Rle" + size, ".tga", 4, Tga(10, Patchy(s.W, s.H, 4, seed + 3))});
    cases.push_back({"Bmp24" + size, ".bmp", 3, Bmp(NoisePicture(s.W, s.H, 3, seed + 4))});
  }
  for (Size s : {Size{2, 4}, Size{5, 3}}) {
    std::string size = std::to_string(s.W) + "x" + std::to_string(s.H);
    unsigned seed = unsigned(s.W * 17 + s.H);
    cases.push_back(
        {"Tga24RawTopLeft" + size, ".tga", 3, Tga(2, NoisePicture(s.W, s.H, 3, seed), TgaTopDown)});
    cases.push_back({"Tga24RawBottomRight" + size, ".tga", 3,
                     Tga(2, NoisePicture(s.W, s.H, 3, seed + 1), TgaRightToLeft)});
    cases.push_back({"Tga32RleTopRight" + size, ".tga", 4,
                     Tga(10, Patchy(s.W, s.H, 4, seed + 2), TgaTopDown | TgaRightToLeft)});
    cases.push_back({"Tga32RawId5TopLeft" + size, ".tga", 4,
                     Tga(2, NoisePicture(s.W, s.H, 4, seed + 3), TgaTopDown, 5)});
    cases.push_back(
        {"Tga24RleId255" + size, ".tga", 3, Tga(10, Patchy(s.W, s.H, 3, seed + 4), 0, 255)});
    cases.push_back(
        {"Bmp24TopDown" + size, ".bmp", 3, Bmp(NoisePicture(s.W, s.H, 3, seed + 5), true)});
    cases.push_back({"Bmp24InfoHeader124" + size, ".bmp", 3,
                     Bmp(NoisePicture(s.W, s.H, 3, seed + 6), false, 124)});
    cases.push_back({"Bmp24InfoHeader108TableTopDown" + size, ".bmp", 3,
                     Bmp(NoisePicture(s.W, s.H, 3, seed + 7), true, 108, 4)});
  }
  AddVariantCases(cases);
  return cases;
}

// ImageMagick's decode, rows top first, turned into the pixel buffer's order (bottom row
// first). ImageMagick keeps a TGA's rows in stored order and only notes the orientation, so
// -auto-orient puts them upright.
Picture ReferenceDecode(const std::string& Path, int W, int H, int Channels) {
  std::string out = Path + (Channels == 4 ? ".rgba" : ".rgb");
  std::string command = std::string(CONVERT_PROGRAM) + " " + ShellQuote(Path) +
                        " -auto-orient -depth 8 " + (Channels == 4 ? "rgba:" : "rgb:") +
                        ShellQuote(out);
  EXPECT_EQ(RunCommand(command), 0) << command;
  Bytes raw = ReadBytes(out);
  Picture p;
  p.Width = W;
  p.Height = H;
  p.Channels = Channels;
  size_t rowBytes = size_t(W) * Channels;
  EXPECT_EQ(raw.size(), rowBytes * H) << command;
  if (raw.size() != rowBytes * H) return Picture();
  for (int r = H - 1; r >= 0; --r)
    p.Pixels.insert(p.Pixels.end(), raw.begin() + long(r * rowBytes),
                    raw.begin() + long((r + 1) * rowBytes));
  return p;
}

class ReferenceDecodeTest
    : public GLTextureTest,
      public ::testing::WithParamInterface<std::tuple<ReferenceCase, Branch>> {};

TEST_P(ReferenceDecodeTest, TextureMatchesImageMagick) {
  const ReferenceCase& c = std::get<0>(GetParam());
  const Branch branch = std::get<1>(GetParam());
  TempDir dir;
  ReadOutcome out = RunReader(c.Extension == ".tga" ? ReadTgaTexture : ReadBmpTexture, branch, dir,
                              c.Name + c.Extension, c.File, c.Extension == ".tga" ? "TGA" : "BMP");
  ASSERT_FALSE(out.Threw) << out.Thrown;
  ASSERT_TRUE(out.Result);
  ASSERT_TRUE(out.Boxes.empty()) << out.Boxes.front().Text;

  const bool core = c.Extension == ".bmp" && c.File[14] == 12;
  int w = c.Extension == ".tga" ? c.File[12] | c.File[13] << 8 : c.File[18] | c.File[19] << 8;
  // BMP: the magnitude of biHeight, negative for top-down rows (the core header's is 16 bits).
  int h = c.Extension == ".tga" ? c.File[14] | c.File[15] << 8
          : core                ? c.File[20] | c.File[21] << 8
                                : std::abs(int16_t(c.File[22] | c.File[23] << 8));
  // ImageMagick reads the file written for the file branch.
  TempDir referenceDir;
  const std::string path = referenceDir.Path(c.Name + c.Extension);
  WriteBytes(path, c.File);
  Picture reference = ReferenceDecode(path, w, h, c.Channels);
  ASSERT_EQ(reference.Width, w);
  ExpectTextureHolds(out.Texture, reference, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReferenceDecodeTest,
                         ::testing::Combine(::testing::ValuesIn(ReferenceCases()),
                                            ::testing::Values(Branch::File, Branch::Resource)),
                         [](const ::testing::TestParamInfo<std::tuple<ReferenceCase, Branch>>& p) {
                           return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
                         });

}  // namespace
