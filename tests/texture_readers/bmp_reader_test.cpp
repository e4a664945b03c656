// bmp_reader_test.cpp - ReadBmpTexture against a real GL context: bitmaps written byte for
// byte as files and resources, the texels read back, every message and the refused layouts.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <tuple>

#include "OpenGLutils.h"
#include "Vcl.h"
#include "core/Decoded.h"

namespace {

BmpFields Fields(int32_t W, int32_t H, uint32_t SizeImage, uint32_t ClrUsed = 0) {
  BmpFields f;
  f.Width = W;
  f.Height = H;
  f.SizeImage = SizeImage;
  f.ClrUsed = ClrUsed;
  return f;
}

Picture RowColours(int W, const std::vector<Bytes>& Rows) {
  Picture p;
  p.Width = W;
  p.Height = int(Rows.size());
  p.Channels = 3;
  for (const Bytes& colour : Rows)
    for (int x = 0; x < W; ++x) p.Pixels.insert(p.Pixels.end(), colour.begin(), colour.end());
  return p;
}

// One-row pictures of given R, G, B (, A) pixels.
Picture Row(int Channels, const std::vector<Bytes>& Pixels) {
  Picture p;
  p.Width = int(Pixels.size());
  p.Height = 1;
  p.Channels = Channels;
  for (const Bytes& px : Pixels) p.Pixels.insert(p.Pixels.end(), px.begin(), px.end());
  return p;
}

BmpFields Kind(int32_t W, int32_t H, uint16_t Bits, uint32_t Compression = 0,
               uint32_t ClrUsed = 0) {
  BmpFields f = Fields(W, H, 0, ClrUsed);
  f.BitCount = Bits;
  f.Compression = Compression;
  return f;
}

Picture IndexRow(const Bytes& Indices) {
  Picture p;
  p.Width = int(Indices.size());
  p.Height = 1;
  p.Channels = 1;
  p.Pixels = Indices;
  return p;
}

const std::vector<Bytes> Colours = {{200, 10, 20}, {30, 220, 40}, {50, 60, 230}, {90, 100, 110}};

// The variants' choices: indices past the table, runs past the row, pixels never reached, bit
// fields scaled with rounding, alpha only from a bit-field alpha mask.
void AddVariantCases(std::vector<DecodeCase>& cases) {
  {
    // 2 of 256 entries given (biClrUsed 2): indices 2 and 255 are black.
    Picture idx = IndexRow({0, 1, 2, 255});
    cases.push_back(
        {"Pal8IndexPastTheTableIsBlack",
         BmpFile(Kind(4, 1, 8, 0, 2), BmpPalette({Colours[0], Colours[1]}), BmpRows(idx, 8)),
         Through(idx, {Colours[0], Colours[1]})});
    Picture two = IndexRow({3, 2, 1, 0, 1});
    cases.push_back({"Pal2Bit", BmpFile(Kind(5, 1, 2), BmpPalette(Colours), BmpRows(two, 2)),
                     Through(two, Colours)});
    // biClrUsed 0 says 256 entries; bfOffBits ends the table after 3.
    BmpFields f = Kind(4, 1, 8);
    f.OffBits = 54 + 12;
    Picture cut = IndexRow({2, 3, 0, 1});
    cases.push_back({"Pal8TableEndedByOffBits",
                     BmpFile(f, BmpPalette({Colours[0], Colours[1], Colours[2]}), BmpRows(cut, 8)),
                     Through(cut, {Colours[0], Colours[1], Colours[2]})});
    // 300 entries: the first 256 are the table, the pixel block follows all of them.
    std::vector<Bytes> many = NoiseColours(300, 3, 5);
    Picture big = IndexRow({255, 0, 7});
    cases.push_back({"Pal8ClrUsed300",
                     BmpFile(Kind(3, 1, 8, 0, 300), BmpPalette(many), BmpRows(big, 8)),
                     Through(big, many)});
  }
  {
    // RLE8 on 4 x 3: a run of 6 on row 0 is cut at the row's end (nothing wraps into row 1),
    // a delta past the top row ends the picture; pixels not reached hold index 0.
    BmpFields f = Kind(4, 3, 8, 1, 4);
    Bytes stream = {6, 1, 0, 0, 1, 2, 0, 2, 0, 9};
    Picture want = Through(IndexRow({1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0}), Colours);
    want.Width = 4;
    want.Height = 3;
    f.SizeImage = uint32_t(stream.size());
    cases.push_back(
        {"Rle8RunCutAtRowEndDeltaPastTop", BmpFile(f, BmpPalette(Colours), stream), want});
    // An end of bitmap before the last rows; an absolute run with its pad byte; the stream
    // ends after the last row's end of line without an end of bitmap.
    Bytes early = {0, 3, 3, 2, 1, 0, 0, 1};
    Picture rest = Through(IndexRow({3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Colours);
    rest.Width = 4;
    rest.Height = 3;
    cases.push_back({"Rle8EndOfBitmapEarly", BmpFile(f, BmpPalette(Colours), early), rest});
    Bytes noEnd = {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0};
    Picture full = Through(IndexRow({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}), Colours);
    full.Width = 4;
    full.Height = 3;
    cases.push_back({"Rle8WithoutEndOfBitmap", BmpFile(f, BmpPalette(Colours), noEnd), full});
    // Deltas of 0 before the picture make a stream longer than its pixels need, with
    // biSizeImage 0 to say how long: every byte up to the end of bitmap is read.
    Bytes padded;
    for (int i = 0; i < 20; ++i) padded.insert(padded.end(), {0, 2, 0, 0});
    padded.insert(padded.end(), {4, 1, 0, 0, 4, 2, 0, 1});
    Picture two = Through(IndexRow({1, 1, 1, 1, 2, 2, 2, 2}), Colours);
    two.Width = 4;
    two.Height = 2;
    cases.push_back({"Rle8ZeroDeltasBeforeThePicture",
                     BmpFile(Kind(4, 2, 8, 1, 4), BmpPalette(Colours), padded), two});
    // RLE4: a run alternates its two nibbles; an odd absolute run and its pad; index 5 of a
    // 4-entry table is black.
    BmpFields g = Kind(5, 1, 4, 2, 4);
    Bytes nibbles = {5, 0x12, 0, 0, 0, 1};
    cases.push_back({"Rle4RunAlternates", BmpFile(g, BmpPalette(Colours), nibbles),
                     Through(IndexRow({1, 2, 1, 2, 1}), Colours)});
    Bytes absolute = {0, 3, 0x35, 0x10, 2, 0x03, 0, 1};
    cases.push_back({"Rle4AbsoluteOddAndIndexPastTable", BmpFile(g, BmpPalette(Colours), absolute),
                     Through(IndexRow({3, 5, 1, 0, 3}), Colours)});
  }
  {
    // Bit fields scaled with rounding: 5 bits 3 -> 25 and 28 -> 230, 6 bits 1 -> 4 and
    // 62 -> 251, 4 bits x 17, 10 bits 512 -> 128, 2 bits 1 -> 85.
    BmpFields f = Kind(2, 1, 16, 3);
    f.Masks = {0xF800, 0x7E0, 0x1F};
    const uint16_t a = 3 << 11 | 1 << 5 | 28, b = 28 << 11 | 62 << 5 | 3;
    cases.push_back({"Bits16Fields565Rounded",
                     BmpFile(f, {}, {uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)}),
                     Row(3, {{25, 4, 230}, {230, 251, 25}})});
    BmpFields v5 = Kind(2, 1, 16, 3);
    v5.HeaderSize = 124;
    v5.Masks = {0xF00, 0xF0, 0xF, 0xF000};
    cases.push_back({"Bits16Fields4444AlphaV5", BmpFile(v5, {}, {0x9F, 0x70, 0x05, 0xA3}),
                     Row(4, {{0, 153, 255, 119}, {51, 0, 85, 170}})});
    BmpFields wide = Kind(1, 1, 32, 3);
    wide.HeaderSize = 124;
    wide.Masks = {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000};
    const uint32_t w = 1u << 30 | 512u << 20 | 1023u << 10 | 1;
    cases.push_back(
        {"Bits32Fields10_10_10_2",
         BmpFile(wide, {}, {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)}),
         Row(4, {{128, 255, 0, 85}})});
    // BI_ALPHABITFIELDS: four masks after a 40-byte header.
    BmpFields abf = Kind(2, 1, 32, 6);
    abf.Masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    cases.push_back({"Bits32AlphaBitFields", BmpFile(abf, {}, {1, 2, 3, 4, 5, 6, 7, 8}),
                     Row(4, {{1, 2, 3, 4}, {5, 6, 7, 8}})});
    // A V5 header's alpha mask counts only with bit fields: 32-bit BI_RGB stays opaque RGB.
    BmpFields plain = Kind(2, 1, 32, 0);
    plain.HeaderSize = 124;
    plain.Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    cases.push_back({"Bits32RgbV5AlphaMaskIgnored", BmpFile(plain, {}, {1, 2, 3, 4, 5, 6, 7, 8}),
                     Row(3, {{3, 2, 1}, {7, 6, 5}})});
    // An empty field reads 0.
    BmpFields none = Kind(1, 1, 16, 3);
    none.Masks = {0, 0x7E0, 0x1F};
    cases.push_back(
        {"Bits16EmptyRedField", BmpFile(none, {}, {0xFF, 0xFF}), Row(3, {{0, 255, 255}})});
  }
  {
    // The core header: 16-bit sizes, 3-byte palette entries; its 24-bit rows.
    BmpFields core = Kind(3, 2, 4);
    core.Core = true;
    Picture idx = NoisePicture(3, 2, 1, 9);
    for (uint8_t& i : idx.Pixels) i &= 15;
    std::vector<Bytes> table = NoiseColours(16, 3, 10);
    cases.push_back(
        {"Core4Bit", BmpFile(core, BmpPalette(table, 3), BmpRows(idx, 4)), Through(idx, table)});
  }
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  {
    // Pure red stored 00 00 FF reaches the texture as FF 00 00; width 2 pads rows to 8 bytes.
    Picture p;
    p.Width = 2;
    p.Height = 2;
    p.Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    cases.push_back(
        {"ChannelOrderPaddedRows", BmpFile(Fields(2, 2, 16), {}, BmpBlock(p, 0xEE)), p});
  }
  {
    Picture p = NoisePicture(256, 256, 3, 11);
    cases.push_back(
        {"Size256SizeImageGiven", BmpFile(Fields(256, 256, 196608), {}, BmpBlock(p, 0)), p});
    cases.push_back({"Size256SizeImage0", BmpFile(Fields(256, 256, 0), {}, BmpBlock(p, 0)), p});
  }
  {
    Picture p = NoisePicture(4, 2, 3, 12);
    cases.push_back({"SizeImage0RowsUnpadded", BmpFile(Fields(4, 2, 0), {}, BmpBlock(p, 0)), p});
    Bytes junkTable(64, 0x77);  // 16 entries that must not end up in the picture
    cases.push_back(
        {"ColourTable16Skipped", BmpFile(Fields(4, 2, 24, 16), junkTable, BmpBlock(p, 0)), p});
  }
  {
    // biSizeImage 0 gives 2 x 2 x 3 = 12 bytes, short of the 14 the padded rows need: the
    // reader reads the rows' extent instead.
    Picture p = NoisePicture(2, 2, 3, 13);
    cases.push_back({"SizeImage0PaddedRowsReadToTheirExtent",
                     BmpFile(Fields(2, 2, 0), {}, BmpBlock(p, 0x55)), p});
    Bytes block = BmpBlock(p, 0x55);
    block.resize(14);  // the last row's padding is not needed
    cases.push_back({"BlockEndsWithLastPixel", BmpFile(Fields(2, 2, 14), {}, block), p});
    // Width 3 pads rows by 3 bytes, room for one more pixel: a swap over the padding would run
    // past this block's end (seen by the sanitizer build).
    Picture q = NoisePicture(3, 2, 3, 17);
    Bytes tight = BmpBlock(q, 0x66);
    tight.resize(21);
    cases.push_back({"Width3BlockEndsWithLastPixel", BmpFile(Fields(3, 2, 21), {}, tight), q});
  }
  {
    Picture p = NoisePicture(5, 5, 3, 14);
    cases.push_back({"Width5SizeImage80", BmpFile(Fields(5, 5, 80), {}, BmpBlock(p, 0xAB)), p});
    Picture rows = RowColours(5, {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {90, 180, 30}});
    cases.push_back(
        {"Width5RowColours", BmpFile(Fields(5, 4, 64), {}, BmpBlock(rows, 0xAB)), rows});
  }
  {
    Picture p = NoisePicture(1, 4, 3, 15);  // stride 4 for 3 bytes
    cases.push_back({"Width1", BmpFile(Fields(1, 4, 16), {}, BmpBlock(p, 0xCD)), p});
  }
  {
    Picture p = NoisePicture(2, 1, 3, 16);
    BmpFields f = Fields(2, 1, 8);
    f.Signature[0] = 'X';
    f.Signature[1] = 'Y';
    cases.push_back({"SignatureNotExamined", BmpFile(f, {}, BmpBlock(p, 0)), p});
  }
  // Where the pixel block starts: at bfOffBits past any information header of 40 bytes or more,
  // a colour table and gap bytes; after the colour table when bfOffBits is below 54 or beyond
  // the data. The header's extra bytes, the table and the gap would all show as pixels.
  {
    Picture p = NoisePicture(4, 2, 3, 20);
    for (uint32_t size : {40u, 52u, 56u, 64u, 108u, 124u}) {
      BmpFields f = Fields(4, 2, 24);
      f.HeaderSize = size;
      cases.push_back({"InfoHeader" + std::to_string(size), BmpFile(f, {}, BmpBlock(p, 0)), p});
    }
    BmpFields table = Fields(4, 2, 24, 16);
    table.Gap = Bytes(6, 0x99);
    cases.push_back({"ColourTableAndGap", BmpFile(table, Bytes(64, 0x77), BmpBlock(p, 0)), p});
    BmpFields longTable = Fields(4, 2, 24, 2);
    longTable.HeaderSize = 124;
    longTable.Gap = Bytes(2, 0x99);
    cases.push_back(
        {"InfoHeader124ColourTableAndGap", BmpFile(longTable, Bytes(8, 0x77), BmpBlock(p, 0)), p});
    // biClrUsed says 16, but bfOffBits shows no table is there.
    BmpFields noTable = Fields(4, 2, 24, 16);
    noTable.OffBits = 54;
    cases.push_back({"OffBitsBeforeTheTableEnds", BmpFile(noTable, {}, BmpBlock(p, 0)), p});
    for (int64_t offBits : {0, 53, 0x7FFFFFFF}) {
      BmpFields f = Fields(4, 2, 24, 2);
      f.OffBits = offBits;
      cases.push_back({"OffBits" + std::to_string(offBits) + "UsesTheTableEnd",
                       BmpFile(f, Bytes(8, 0x77), BmpBlock(p, 0)), p});
    }
    BmpFields justBeyond = Fields(4, 2, 24);
    justBeyond.OffBits = 54 + 24 + 1;
    cases.push_back({"OffBitsJustBeyondTheData", BmpFile(justBeyond, {}, BmpBlock(p, 0)), p});
  }
  {
    // Top-down rows (negative biHeight) come out upright; width 2 pads the rows.
    Picture p = NoisePicture(2, 4, 3, 21);
    cases.push_back({"TopDown", BmpFile(Fields(2, -4, 32), {}, BmpBlock(p, 0x55, true)), p});
    Bytes block = BmpBlock(p, 0x55, true);
    block.resize(30);  // biSizeImage 0: the rows' extent, the last row without its padding
    BmpFields f = Fields(2, -4, 0);
    f.HeaderSize = 124;
    cases.push_back({"TopDownInfoHeader124SizeImage0", BmpFile(f, {}, block), p});
    Picture one = NoisePicture(4, 1, 3, 22);
    cases.push_back({"TopDownOneRow", BmpFile(Fields(4, -1, 12), {}, BmpBlock(one, 0, true)), one});
  }
  {
    Picture none;
    none.Width = 0;
    none.Height = 3;
    cases.push_back({"Width0", BmpFile(Fields(0, 3, 0), {}, {}), none});
    none.Width = 3;
    none.Height = 0;
    cases.push_back({"Height0", BmpFile(Fields(3, 0, 0), {}, {}), none});
  }
  AddVariantCases(cases);
  return cases;
}

class BmpDecode : public GLTextureTest,
                  public ::testing::WithParamInterface<std::tuple<DecodeCase, Branch>> {};

TEST_P(BmpDecode, TexelsAsExpected) {
  ExpectDecodes(ReadBmpTexture, std::get<1>(GetParam()), std::get<0>(GetParam()), ".bmp", "BMP");
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpDecode,
                         ::testing::Combine(::testing::ValuesIn(DecodeCases()), AllBranches),
                         DecodeCaseName);

// --- Failures with a message -------------------------------------------------------------------

struct FailureCase {
  std::string Name;
  Bytes File;
  std::string FileText;  // caption "BMP Unit"; from a resource "Unable to read from resource - "
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.Name; }

const std::string Palette = "Error reading palette";
const std::string Data = "Error reading bitmap data";

Bytes WithField(BmpFields F, void (*Change)(BmpFields&), size_t BlockBytes) {
  Change(F);
  return BmpFile(F, {}, Bytes(BlockBytes, 0x42));
}

std::vector<FailureCase> FailureCases() {
  Bytes whole = BmpFile(Fields(2, 2, 16), {}, Bytes(16, 1));
  BmpFields cutTable = Fields(2, 2, 16, 16);
  cutTable.OffBits = 54 + 64;  // beyond the data: the block follows the table, which ends early
  BmpFields afterOffBits = Fields(2, 2, 16);
  afterOffBits.HeaderSize = 124;
  BmpFields cutPalette = Kind(2, 2, 8);
  cutPalette.OffBits = 54 + 1024;  // beyond the data: the rows follow the 256 entries
  BmpFields corePalette = Kind(2, 2, 8);
  corePalette.Core = true;
  corePalette.OffBits = 26 + 768;
  const Bytes fieldsWhole = [] {  // the masks end at byte 66
    BmpFields f = Kind(1, 1, 32, 3);
    f.Masks = {0xFF0000, 0xFF00, 0xFF};
    return BmpFile(f, {}, Bytes(4, 1));
  }();
  const Bytes coreWhole = [] {
    BmpFields f = Kind(1, 1, 24);
    f.Core = true;
    return BmpFile(f, {}, Bytes(4, 1));
  }();
  std::vector<FailureCase> cases = {
      {"PaletteCutShort", BmpFile(cutTable, Bytes(10, 3), {}), Palette},
      {"BlockAfterOffBitsCutShort", BmpFile(afterOffBits, {}, Bytes(10, 1)), Data},
      {"BlockCutShort", BmpFile(Fields(2, 2, 16), {}, Bytes(10, 1)), Data},
      {"NoBlockAtAll", BmpFile(Fields(2, 2, 16), {}, {}), Data},
      // biSizeImage 0: S = 12 bytes are there, the 14 the padded rows need are not.
      {"SizeImage0PaddedRowsCutShort", BmpFile(Fields(2, 2, 0), {}, Bytes(12, 1)), Data},
      // Ends inside the headers: nothing is taken from fields that were not read.
      {"EmptyFile", {}, Data},
      {"EndsInFileHeader", Bytes(whole.begin(), whole.begin() + 10), Data},
      {"EndsInInfoHeader", Bytes(whole.begin(), whole.begin() + 53), Data},
      // Kinds the reader does not read.
      // clang-format off
      {"BitCount64", WithField(Fields(2, 2, 32), [](BmpFields& f) { f.BitCount = 64; }, 32), Data},
      {"BitCount3", WithField(Fields(4, 2, 8), [](BmpFields& f) { f.BitCount = 3; }, 8), Data},
      {"Compressed", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.Compression = 1; }, 16), Data},
      {"Rle8On4Bits", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.BitCount = 4; f.Compression = 1; }, 16), Data},
      {"Rle8TopDown", WithField(Fields(2, -2, 16), [](BmpFields& f) { f.BitCount = 8; f.Compression = 1; }, 16), Data},
      {"BitFields24Bits", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.Compression = 3; f.Masks = {0xFF, 0xFF00, 0xFF0000}; }, 16), Data},
      {"BitFieldsNotContiguous", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.BitCount = 16; f.Compression = 3; f.Masks = {0xF00F, 0x7E0, 0x1F}; }, 16), Data},
      {"BitFieldsCutShort", Bytes(fieldsWhole.begin(), fieldsWhole.begin() + 60), Data},
      {"JpegCompression", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.BitCount = 8; f.Compression = 4; }, 16), Data},
      {"CoreBitCount16", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.Core = true; f.BitCount = 16; }, 16), Data},
      {"InfoHeader39", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.HeaderSize = 39; }, 16), Data},
      {"InfoHeader16", WithField(Fields(2, 2, 16), [](BmpFields& f) { f.HeaderSize = 16; f.BitCount = 8; }, 16), Data},
      {"TopDownHeight65536", WithField(Fields(1, -65536, 16), [](BmpFields&) {}, 16), Data},
      {"TopDownHeightInt32Min", WithField(Fields(1, INT32_MIN, 16), [](BmpFields&) {}, 16), Data},
      {"NegativeWidth", WithField(Fields(-2, 2, 16), [](BmpFields&) {}, 16), Data},
      {"Width65536", WithField(Fields(65536, 1, 16), [](BmpFields&) {}, 16), Data},
      {"Height65536", WithField(Fields(1, 65536, 16), [](BmpFields&) {}, 16), Data},
      {"Pal8Width65536", WithField(Fields(65536, 1, 16), [](BmpFields& f) { f.BitCount = 8; }, 16), Data},
      // clang-format on
      // Short data of the decoded kinds: the table (with bfOffBits beyond the data), the rows,
      // a run-length stream that ends before its end of bitmap, in an absolute run or a delta.
      {"Pal8TableCutShort", BmpFile(cutPalette, Bytes(100, 3), {}), Palette},
      {"CorePal8TableCutShort", BmpFile(corePalette, Bytes(100, 3), {}), Palette},
      {"CoreHeaderCutShort", Bytes(coreWhole.begin(), coreWhole.begin() + 22), Data},
      {"Pal4RowsCutShort", BmpFile(Kind(9, 2, 4), Bytes(64, 1), Bytes(7, 1)), Data},
      {"Bits16RowsCutShort", BmpFile(Kind(3, 2, 16), {}, Bytes(13, 1)), Data},
      {"Bits32RowsCutShort", BmpFile(Kind(2, 2, 32), {}, Bytes(15, 1)), Data},
      {"Rle8EndsBeforeEndOfBitmap", BmpFile(Kind(4, 2, 8, 1, 2), Bytes(8, 1), {4, 1, 0, 0, 2, 1}),
       Data},
      {"Rle8AbsoluteRunCut", BmpFile(Kind(4, 2, 8, 1, 2), Bytes(8, 1), {0, 4, 1, 1}), Data},
      {"Rle4DeltaCut", BmpFile(Kind(4, 2, 4, 2, 2), Bytes(8, 1), {2, 0x11, 0, 2, 1}), Data},
      {"Rle8OddByte", BmpFile(Kind(4, 2, 8, 1, 2), Bytes(8, 1), {4}), Data},
  };
  return cases;
}

class BmpFailure : public GLTextureTest,
                   public ::testing::WithParamInterface<std::tuple<FailureCase, Branch>> {};

TEST_P(BmpFailure, OneMessageFalseTextureUntouched) {
  const FailureCase& c = std::get<0>(GetParam());
  Branch branch = std::get<1>(GetParam());
  TempDir dir;
  ReadOutcome out = RunReader(ReadBmpTexture, branch, dir, c.Name + ".bmp", c.File, "BMP");
  ASSERT_FALSE(out.Threw) << out.Thrown;
  EXPECT_FALSE(out.Result);
  EXPECT_EQ(out.Texture, UntouchedName);
  EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);
  ASSERT_EQ(out.Boxes.size(), 1u);
  EXPECT_EQ(out.Boxes[0].Text,
            branch == Branch::File ? c.FileText : "Unable to read from resource - " + out.FileName);
  EXPECT_EQ(out.Boxes[0].Caption, "BMP Unit");
  EXPECT_EQ(out.Boxes[0].Type, MB_OK);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpFailure,
                         ::testing::Combine(::testing::ValuesIn(FailureCases()), AllBranches),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, Branch>>& p) {
                           return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
                         });

class BmpSource : public GLTextureTest {
 protected:
  ReadOutcome Call(const std::string& FileName, bool FromResource) {
    ReadOutcome out;
    MessageBoxRecorder boxes;
    out.OpenFilesBefore = CountOpenFiles();
    GLuint texture = UntouchedName;
    try {
      out.Result = ReadBmpTexture(FileName, texture, GL_LINEAR, GL_LINEAR, FromResource);
    } catch (const std::exception& e) {
      out.Threw = true;
      out.Thrown = e.what();
    }
    out.OpenFilesAfter = CountOpenFiles();
    out.Texture = texture;
    out.Boxes = boxes.Boxes();
    return out;
  }
  void ExpectOneBox(const ReadOutcome& Out, const std::string& Text, const std::string& Caption) {
    EXPECT_FALSE(Out.Threw) << Out.Thrown;
    EXPECT_FALSE(Out.Result);
    EXPECT_EQ(Out.Texture, UntouchedName);
    EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
    ASSERT_EQ(Out.Boxes.size(), 1u);
    EXPECT_EQ(Out.Boxes[0].Text, Text);
    EXPECT_EQ(Out.Boxes[0].Caption, Caption);
    EXPECT_EQ(Out.Boxes[0].Type, MB_OK);
  }
  TempDir Dir;
};

TEST_F(BmpSource, FilesThatCannotBeOpened) {
  std::string missing = Dir.Path("missing.bmp");
  ExpectOneBox(Call(missing, false), "Error opening " + missing, "BMP Unit");
  std::string directory = Dir.Path("folder.bmp");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  ExpectOneBox(Call(directory, false), "Error opening " + directory, "BMP Unit");
  std::string socketFile = Dir.Path("sock.bmp");
  ASSERT_TRUE(MakeSocketFile(socketFile));
  ExpectOneBox(Call(socketFile, false), "Error opening " + socketFile, "BMP Unit");
}

TEST_F(BmpSource, MissingResourceIsNotFound) {
  for (std::string name : {"nosuchbitmap.bmp", ".\\x.bmp", ".bmp"})
    ExpectOneBox(Call(name, true), "File not found in resource - " + name, "BMP Texture");
  RegisterResourceCopy("registeredastga", "TGA", BmpFile(Fields(1, 1, 4), {}, Bytes(4, 0)));
  ExpectOneBox(Call("registeredastga.bmp", true),
               "File not found in resource - registeredastga.bmp", "BMP Texture");
}

// Sizes the module will not allocate: from a file they leave the reader as an exception (the
// front end's false without a message), from a resource they are its "other failure".
struct HugeCase {
  const char* Name;
  BmpFields Fields;
};

std::vector<HugeCase> HugeCases() {
  return {
      {"ClrUsed4G", Fields(2, 2, 16, 0x40000000u)},
      {"SizeImage4G", Fields(2, 2, 0xFFFFFFF0u)},
      // 40000 x 40000 x 24 wraps in 32 bits to a negative S; the rows need 4.8 GB.
      {"SizeImage0Wrapping", Fields(40000, 40000, 0)},
      // The decoded kinds: the rows they would make, or a table of 2^30 entries.
      {"Bits16Of65535x65535", Kind(65535, 65535, 16)},
      {"Rle8Of65535x65535", Kind(65535, 65535, 8, 1)},
      {"Pal8ClrUsed1G", Kind(2, 2, 8, 0, 0x40000000u)},
  };
}

TEST_F(BmpSource, HugeSizesFailWithoutAllocating) {
  for (const HugeCase& c : HugeCases()) {
    SCOPED_TRACE(c.Name);
    Bytes file = BmpFile(c.Fields, {}, Bytes(64, 1));
    std::string path = Dir.Path(std::string(c.Name) + ".bmp");
    WriteBytes(path, file);
    long before = PeakResidentKiB();
    ReadOutcome out = Call(path, false);
    EXPECT_TRUE(out.Threw);
    EXPECT_FALSE(out.Result);
    EXPECT_EQ(out.Texture, UntouchedName);
    EXPECT_TRUE(out.Boxes.empty());
    EXPECT_EQ(out.OpenFilesAfter, out.OpenFilesBefore);

    MessageBoxRecorder boxes;
    GLuint texture = UntouchedName;
    EXPECT_FALSE(LoadTextureImage(path, texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(texture, UntouchedName);
    EXPECT_TRUE(boxes.Boxes().empty());

    RegisterResourceCopy(c.Name, "BMP", file);
    ExpectOneBox(Call(std::string(c.Name) + ".bmp", true),
                 "Unable to read from resource - " + std::string(c.Name) + ".bmp", "BMP Unit");
    ExpectOneBox(
        RunReader(ReadBmpTexture, Branch::Memory, Dir, std::string(c.Name) + ".bmp", file, "BMP"),
        "Unable to read from resource - " + std::string(c.Name) + ".bmp", "BMP Unit");
    EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);
  }
}

// The decoder on its own: a header-only request gives the size and layout and reads no pixels;
// a stored 24-bit block in memory is handed over in place, and one short of the rows is refused.
TEST(BmpDecoder, HeaderOnlyAndBlockInPlace) {
  namespace Core = OpenGLutils::Core;
  const Picture p = NoisePicture(3, 2, 3, 30);
  const Bytes file = BmpFile(Fields(3, 2, 0), {}, BmpBlock(p, 0));
  Core::MemorySource header(file.data(), file.size());
  Core::DecodeRequest onlySize;
  onlySize.HeaderOnly = true;
  const Core::Decoded info = Core::DecodeBmp(header, onlySize);
  ASSERT_TRUE(info);
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 2);
  EXPECT_EQ(info.Order, Core::Layout::Bgr);
  EXPECT_EQ(info.Stride, 12u);
  EXPECT_EQ(info.Pixels, nullptr);

  Core::MemorySource whole(file.data(), file.size());
  const Core::Decoded block = Core::DecodeBmp(whole, Core::DecodeRequest());
  ASSERT_TRUE(block);
  EXPECT_EQ(block.Pixels, file.data() + 54);
  EXPECT_TRUE(block.Storage.empty());

  Core::MemorySource cut(file.data(), file.size() - 4);  // 20 of the 21 bytes the rows cover
  const Core::Decoded shortBlock = Core::DecodeBmp(cut, Core::DecodeRequest());
  EXPECT_EQ(shortBlock.Error, OpenGLutils::Status::Corrupt);
  EXPECT_EQ(shortBlock.Reason, int(Core::BmpReason::DataShort));
}

TEST_F(BmpSource, LoadsThroughLoadTextureImage) {
  std::string name = Dir.Path("front.Bmp");
  WriteBytes(name, BmpFile(Fields(1, 1, 4), {}, {10, 20, 30, 0}));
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
