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
#include "CodecReasons.h"
#include "Codecs.h"
#include "Decoded.h"

namespace {

BmpFields Fields(int32_t W, int32_t H, uint32_t SizeImage, uint32_t ClrUsed = 0) {
  BmpFields F;
  F.Width = W;
  F.Height = H;
  F.SizeImage = SizeImage;
  F.ClrUsed = ClrUsed;
  return F;
}

Picture RowColours(int W, const std::vector<Bytes>& Rows) {
  Picture P;
  P.Width = W;
  P.Height = int(Rows.size());
  P.Channels = 3;
  for (const Bytes& Colour : Rows)
    for (int X = 0; X < W; ++X) P.Pixels.insert(P.Pixels.end(), Colour.begin(), Colour.end());
  return P;
}

// One-row pictures of given R, G, B (, A) pixels.
Picture Row(int Channels, const std::vector<Bytes>& Pixels) {
  Picture P;
  P.Width = int(Pixels.size());
  P.Height = 1;
  P.Channels = Channels;
  for (const Bytes& Px : Pixels) P.Pixels.insert(P.Pixels.end(), Px.begin(), Px.end());
  return P;
}

BmpFields Kind(int32_t W, int32_t H, uint16_t Bits, uint32_t Compression = 0,
               uint32_t ClrUsed = 0) {
  BmpFields F = Fields(W, H, 0, ClrUsed);
  F.BitCount = Bits;
  F.Compression = Compression;
  return F;
}

Picture IndexRow(const Bytes& Indices) {
  Picture P;
  P.Width = int(Indices.size());
  P.Height = 1;
  P.Channels = 1;
  P.Pixels = Indices;
  return P;
}

const std::vector<Bytes> Colours = {{200, 10, 20}, {30, 220, 40}, {50, 60, 230}, {90, 100, 110}};

// The variants' choices: indices past the table, runs past the row, pixels never reached, bit
// fields scaled with rounding, alpha only from a bit-field alpha mask.
void AddVariantCases(std::vector<DecodeCase>& Cases) {
  {
    // 2 of 256 entries given (biClrUsed 2): indices 2 and 255 are black.
    Picture Idx = IndexRow({0, 1, 2, 255});
    Cases.push_back(
        {"Pal8IndexPastTheTableIsBlack",
         BmpFile(Kind(4, 1, 8, 0, 2), BmpPalette({Colours[0], Colours[1]}), BmpRows(Idx, 8)),
         Through(Idx, {Colours[0], Colours[1]})});
    Picture Two = IndexRow({3, 2, 1, 0, 1});
    Cases.push_back({"Pal2Bit", BmpFile(Kind(5, 1, 2), BmpPalette(Colours), BmpRows(Two, 2)),
                     Through(Two, Colours)});
    // biClrUsed 0 says 256 entries; bfOffBits ends the table after 3.
    BmpFields F = Kind(4, 1, 8);
    F.OffBits = 54 + 12;
    Picture Cut = IndexRow({2, 3, 0, 1});
    Cases.push_back({"Pal8TableEndedByOffBits",
                     BmpFile(F, BmpPalette({Colours[0], Colours[1], Colours[2]}), BmpRows(Cut, 8)),
                     Through(Cut, {Colours[0], Colours[1], Colours[2]})});
    // 300 entries: the first 256 are the table, the pixel block follows all of them.
    std::vector<Bytes> Many = NoiseColours(300, 3, 5);
    Picture Big = IndexRow({255, 0, 7});
    Cases.push_back({"Pal8ClrUsed300",
                     BmpFile(Kind(3, 1, 8, 0, 300), BmpPalette(Many), BmpRows(Big, 8)),
                     Through(Big, Many)});
  }
  {
    // RLE8 on 4 x 3: a run of 6 on row 0 is cut at the row's end (nothing wraps into row 1),
    // a delta past the top row ends the picture; pixels not reached hold index 0.
    BmpFields F = Kind(4, 3, 8, 1, 4);
    Bytes Stream = {6, 1, 0, 0, 1, 2, 0, 2, 0, 9};
    Picture Want = Through(IndexRow({1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0}), Colours);
    Want.Width = 4;
    Want.Height = 3;
    F.SizeImage = uint32_t(Stream.size());
    Cases.push_back(
        {"Rle8RunCutAtRowEndDeltaPastTop", BmpFile(F, BmpPalette(Colours), Stream), Want});
    // An end of bitmap before the last rows; an absolute run with its pad byte; the stream
    // ends after the last row's end of line without an end of bitmap.
    Bytes Early = {0, 3, 3, 2, 1, 0, 0, 1};
    Picture Rest = Through(IndexRow({3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Colours);
    Rest.Width = 4;
    Rest.Height = 3;
    Cases.push_back({"Rle8EndOfBitmapEarly", BmpFile(F, BmpPalette(Colours), Early), Rest});
    Bytes NoEnd = {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0};
    Picture Full = Through(IndexRow({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}), Colours);
    Full.Width = 4;
    Full.Height = 3;
    Cases.push_back({"Rle8WithoutEndOfBitmap", BmpFile(F, BmpPalette(Colours), NoEnd), Full});
    // Deltas of 0 before the picture make a stream longer than its pixels need, with
    // biSizeImage 0 to say how long: every byte up to the end of bitmap is read.
    Bytes Padded;
    for (int I = 0; I < 20; ++I) Padded.insert(Padded.end(), {0, 2, 0, 0});
    Padded.insert(Padded.end(), {4, 1, 0, 0, 4, 2, 0, 1});
    Picture Two = Through(IndexRow({1, 1, 1, 1, 2, 2, 2, 2}), Colours);
    Two.Width = 4;
    Two.Height = 2;
    Cases.push_back({"Rle8ZeroDeltasBeforeThePicture",
                     BmpFile(Kind(4, 2, 8, 1, 4), BmpPalette(Colours), Padded), Two});
    // RLE4: a run alternates its two nibbles; an odd absolute run and its pad; index 5 of a
    // 4-entry table is black.
    BmpFields G = Kind(5, 1, 4, 2, 4);
    Bytes Nibbles = {5, 0x12, 0, 0, 0, 1};
    Cases.push_back({"Rle4RunAlternates", BmpFile(G, BmpPalette(Colours), Nibbles),
                     Through(IndexRow({1, 2, 1, 2, 1}), Colours)});
    Bytes Absolute = {0, 3, 0x35, 0x10, 2, 0x03, 0, 1};
    Cases.push_back({"Rle4AbsoluteOddAndIndexPastTable", BmpFile(G, BmpPalette(Colours), Absolute),
                     Through(IndexRow({3, 5, 1, 0, 3}), Colours)});
  }
  {
    // Bit fields scaled with rounding: 5 bits 3 -> 25 and 28 -> 230, 6 bits 1 -> 4 and
    // 62 -> 251, 4 bits x 17, 10 bits 512 -> 128, 2 bits 1 -> 85.
    BmpFields F = Kind(2, 1, 16, 3);
    F.Masks = {0xF800, 0x7E0, 0x1F};
    const uint16_t A = 3 << 11 | 1 << 5 | 28, B = 28 << 11 | 62 << 5 | 3;
    Cases.push_back({"Bits16Fields565Rounded",
                     BmpFile(F, {}, {uint8_t(A), uint8_t(A >> 8), uint8_t(B), uint8_t(B >> 8)}),
                     Row(3, {{25, 4, 230}, {230, 251, 25}})});
    BmpFields V5 = Kind(2, 1, 16, 3);
    V5.HeaderSize = 124;
    V5.Masks = {0xF00, 0xF0, 0xF, 0xF000};
    Cases.push_back({"Bits16Fields4444AlphaV5", BmpFile(V5, {}, {0x9F, 0x70, 0x05, 0xA3}),
                     Row(4, {{0, 153, 255, 119}, {51, 0, 85, 170}})});
    BmpFields Wide = Kind(1, 1, 32, 3);
    Wide.HeaderSize = 124;
    Wide.Masks = {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000};
    const uint32_t W = 1u << 30 | 512u << 20 | 1023u << 10 | 1;
    Cases.push_back(
        {"Bits32Fields10_10_10_2",
         BmpFile(Wide, {}, {uint8_t(W), uint8_t(W >> 8), uint8_t(W >> 16), uint8_t(W >> 24)}),
         Row(4, {{128, 255, 0, 85}})});
    // BI_ALPHABITFIELDS: four masks after a 40-byte header.
    BmpFields Abf = Kind(2, 1, 32, 6);
    Abf.Masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    Cases.push_back({"Bits32AlphaBitFields", BmpFile(Abf, {}, {1, 2, 3, 4, 5, 6, 7, 8}),
                     Row(4, {{1, 2, 3, 4}, {5, 6, 7, 8}})});
    // A V5 header's alpha mask counts only with bit fields: 32-bit BI_RGB stays opaque RGB.
    BmpFields Plain = Kind(2, 1, 32, 0);
    Plain.HeaderSize = 124;
    Plain.Masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    Cases.push_back({"Bits32RgbV5AlphaMaskIgnored", BmpFile(Plain, {}, {1, 2, 3, 4, 5, 6, 7, 8}),
                     Row(3, {{3, 2, 1}, {7, 6, 5}})});
    // An empty field reads 0.
    BmpFields None = Kind(1, 1, 16, 3);
    None.Masks = {0, 0x7E0, 0x1F};
    Cases.push_back(
        {"Bits16EmptyRedField", BmpFile(None, {}, {0xFF, 0xFF}), Row(3, {{0, 255, 255}})});
  }
  {
    // The core header: 16-bit sizes, 3-byte palette entries; its 24-bit rows.
    BmpFields Core = Kind(3, 2, 4);
    Core.Core = true;
    Picture Idx = NoisePicture(3, 2, 1, 9);
    for (uint8_t& I : Idx.Pixels) I &= 15;
    std::vector<Bytes> Table = NoiseColours(16, 3, 10);
    Cases.push_back(
        {"Core4Bit", BmpFile(Core, BmpPalette(Table, 3), BmpRows(Idx, 4)), Through(Idx, Table)});
  }
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> Cases;
  {
    // Pure red stored 00 00 FF reaches the texture as FF 00 00; width 2 pads rows to 8 bytes.
    Picture P;
    P.Width = 2;
    P.Height = 2;
    P.Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    Cases.push_back(
        {"ChannelOrderPaddedRows", BmpFile(Fields(2, 2, 16), {}, BmpBlock(P, 0xEE)), P});
  }
  {
    Picture P = NoisePicture(256, 256, 3, 11);
    Cases.push_back(
        {"Size256SizeImageGiven", BmpFile(Fields(256, 256, 196608), {}, BmpBlock(P, 0)), P});
    Cases.push_back({"Size256SizeImage0", BmpFile(Fields(256, 256, 0), {}, BmpBlock(P, 0)), P});
  }
  {
    Picture P = NoisePicture(4, 2, 3, 12);
    Cases.push_back({"SizeImage0RowsUnpadded", BmpFile(Fields(4, 2, 0), {}, BmpBlock(P, 0)), P});
    Bytes JunkTable(64, 0x77);  // 16 entries that must not end up in the picture
    Cases.push_back(
        {"ColourTable16Skipped", BmpFile(Fields(4, 2, 24, 16), JunkTable, BmpBlock(P, 0)), P});
  }
  {
    // biSizeImage 0 gives 2 x 2 x 3 = 12 bytes, short of the 14 the padded rows need: the
    // reader reads the rows' extent instead.
    Picture P = NoisePicture(2, 2, 3, 13);
    Cases.push_back({"SizeImage0PaddedRowsReadToTheirExtent",
                     BmpFile(Fields(2, 2, 0), {}, BmpBlock(P, 0x55)), P});
    Bytes Block = BmpBlock(P, 0x55);
    Block.resize(14);  // the last row's padding is not needed
    Cases.push_back({"BlockEndsWithLastPixel", BmpFile(Fields(2, 2, 14), {}, Block), P});
    // Width 3 pads rows by 3 bytes, room for one more pixel: a swap over the padding would run
    // past this block's end (seen by the sanitizer build).
    Picture Q = NoisePicture(3, 2, 3, 17);
    Bytes Tight = BmpBlock(Q, 0x66);
    Tight.resize(21);
    Cases.push_back({"Width3BlockEndsWithLastPixel", BmpFile(Fields(3, 2, 21), {}, Tight), Q});
  }
  {
    Picture P = NoisePicture(5, 5, 3, 14);
    Cases.push_back({"Width5SizeImage80", BmpFile(Fields(5, 5, 80), {}, BmpBlock(P, 0xAB)), P});
    Picture Rows = RowColours(5, {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {90, 180, 30}});
    Cases.push_back(
        {"Width5RowColours", BmpFile(Fields(5, 4, 64), {}, BmpBlock(Rows, 0xAB)), Rows});
  }
  {
    Picture P = NoisePicture(1, 4, 3, 15);  // stride 4 for 3 bytes
    Cases.push_back({"Width1", BmpFile(Fields(1, 4, 16), {}, BmpBlock(P, 0xCD)), P});
  }
  {
    Picture P = NoisePicture(2, 1, 3, 16);
    BmpFields F = Fields(2, 1, 8);
    F.Signature[0] = 'X';
    F.Signature[1] = 'Y';
    Cases.push_back({"SignatureNotExamined", BmpFile(F, {}, BmpBlock(P, 0)), P});
  }
  // Where the pixel block starts: at bfOffBits past any information header of 40 bytes or more,
  // a colour table and gap bytes; after the colour table when bfOffBits is below 54 or beyond
  // the data. The header's extra bytes, the table and the gap would all show as pixels.
  {
    Picture P = NoisePicture(4, 2, 3, 20);
    for (uint32_t Size : {40u, 52u, 56u, 64u, 108u, 124u}) {
      BmpFields F = Fields(4, 2, 24);
      F.HeaderSize = Size;
      Cases.push_back({"InfoHeader" + std::to_string(Size), BmpFile(F, {}, BmpBlock(P, 0)), P});
    }
    BmpFields Table = Fields(4, 2, 24, 16);
    Table.Gap = Bytes(6, 0x99);
    Cases.push_back({"ColourTableAndGap", BmpFile(Table, Bytes(64, 0x77), BmpBlock(P, 0)), P});
    BmpFields LongTable = Fields(4, 2, 24, 2);
    LongTable.HeaderSize = 124;
    LongTable.Gap = Bytes(2, 0x99);
    Cases.push_back(
        {"InfoHeader124ColourTableAndGap", BmpFile(LongTable, Bytes(8, 0x77), BmpBlock(P, 0)), P});
    // biClrUsed says 16, but bfOffBits shows no table is there.
    BmpFields NoTable = Fields(4, 2, 24, 16);
    NoTable.OffBits = 54;
    Cases.push_back({"OffBitsBeforeTheTableEnds", BmpFile(NoTable, {}, BmpBlock(P, 0)), P});
    for (int64_t OffBits : {0, 53, 0x7FFFFFFF}) {
      BmpFields F = Fields(4, 2, 24, 2);
      F.OffBits = OffBits;
      Cases.push_back({"OffBits" + std::to_string(OffBits) + "UsesTheTableEnd",
                       BmpFile(F, Bytes(8, 0x77), BmpBlock(P, 0)), P});
    }
    BmpFields JustBeyond = Fields(4, 2, 24);
    JustBeyond.OffBits = 54 + 24 + 1;
    Cases.push_back({"OffBitsJustBeyondTheData", BmpFile(JustBeyond, {}, BmpBlock(P, 0)), P});
  }
  {
    // Top-down rows (negative biHeight) come out upright; width 2 pads the rows.
    Picture P = NoisePicture(2, 4, 3, 21);
    Cases.push_back({"TopDown", BmpFile(Fields(2, -4, 32), {}, BmpBlock(P, 0x55, true)), P});
    Bytes Block = BmpBlock(P, 0x55, true);
    Block.resize(30);  // biSizeImage 0: the rows' extent, the last row without its padding
    BmpFields F = Fields(2, -4, 0);
    F.HeaderSize = 124;
    Cases.push_back({"TopDownInfoHeader124SizeImage0", BmpFile(F, {}, Block), P});
    Picture One = NoisePicture(4, 1, 3, 22);
    Cases.push_back({"TopDownOneRow", BmpFile(Fields(4, -1, 12), {}, BmpBlock(One, 0, true)), One});
  }
  {
    Picture None;
    None.Width = 0;
    None.Height = 3;
    Cases.push_back({"Width0", BmpFile(Fields(0, 3, 0), {}, {}), None});
    None.Width = 3;
    None.Height = 0;
    Cases.push_back({"Height0", BmpFile(Fields(3, 0, 0), {}, {}), None});
  }
  AddVariantCases(Cases);
  return Cases;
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

std::ostream& operator<<(std::ostream& Os, const FailureCase& C) { return Os << C.Name; }

const std::string Palette = "Error reading palette";
const std::string Data = "Error reading bitmap data";

Bytes WithField(BmpFields F, void (*Change)(BmpFields&), size_t BlockBytes) {
  Change(F);
  return BmpFile(F, {}, Bytes(BlockBytes, 0x42));
}

std::vector<FailureCase> FailureCases() {
  Bytes Whole = BmpFile(Fields(2, 2, 16), {}, Bytes(16, 1));
  BmpFields CutTable = Fields(2, 2, 16, 16);
  CutTable.OffBits = 54 + 64;  // beyond the data: the block follows the table, which ends early
  BmpFields AfterOffBits = Fields(2, 2, 16);
  AfterOffBits.HeaderSize = 124;
  BmpFields CutPalette = Kind(2, 2, 8);
  CutPalette.OffBits = 54 + 1024;  // beyond the data: the rows follow the 256 entries
  BmpFields CorePalette = Kind(2, 2, 8);
  CorePalette.Core = true;
  CorePalette.OffBits = 26 + 768;
  const Bytes FieldsWhole = [] {  // the masks end at byte 66
    BmpFields F = Kind(1, 1, 32, 3);
    F.Masks = {0xFF0000, 0xFF00, 0xFF};
    return BmpFile(F, {}, Bytes(4, 1));
  }();
  const Bytes CoreWhole = [] {
    BmpFields F = Kind(1, 1, 24);
    F.Core = true;
    return BmpFile(F, {}, Bytes(4, 1));
  }();
  std::vector<FailureCase> Cases = {
      {"PaletteCutShort", BmpFile(CutTable, Bytes(10, 3), {}), Palette},
      {"BlockAfterOffBitsCutShort", BmpFile(AfterOffBits, {}, Bytes(10, 1)), Data},
      {"BlockCutShort", BmpFile(Fields(2, 2, 16), {}, Bytes(10, 1)), Data},
      {"NoBlockAtAll", BmpFile(Fields(2, 2, 16), {}, {}), Data},
      // biSizeImage 0: S = 12 bytes are there, the 14 the padded rows need are not.
      {"SizeImage0PaddedRowsCutShort", BmpFile(Fields(2, 2, 0), {}, Bytes(12, 1)), Data},
      // Ends inside the headers: nothing is taken from fields that were not read.
      {"EmptyFile", {}, Data},
      {"EndsInFileHeader", Bytes(Whole.begin(), Whole.begin() + 10), Data},
      {"EndsInInfoHeader", Bytes(Whole.begin(), Whole.begin() + 53), Data},
      // Kinds the reader does not read.
      // clang-format off
      {"BitCount64", WithField(Fields(2, 2, 32), [](BmpFields& F) { F.BitCount = 64; }, 32), Data},
      {"BitCount3", WithField(Fields(4, 2, 8), [](BmpFields& F) { F.BitCount = 3; }, 8), Data},
      {"Compressed", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.Compression = 1; }, 16), Data},
      {"Rle8On4Bits", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.BitCount = 4; F.Compression = 1; }, 16), Data},
      {"Rle8TopDown", WithField(Fields(2, -2, 16), [](BmpFields& F) { F.BitCount = 8; F.Compression = 1; }, 16), Data},
      {"BitFields24Bits", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.Compression = 3; F.Masks = {0xFF, 0xFF00, 0xFF0000}; }, 16), Data},
      {"BitFieldsNotContiguous", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.BitCount = 16; F.Compression = 3; F.Masks = {0xF00F, 0x7E0, 0x1F}; }, 16), Data},
      {"BitFieldsCutShort", Bytes(FieldsWhole.begin(), FieldsWhole.begin() + 60), Data},
      {"JpegCompression", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.BitCount = 8; F.Compression = 4; }, 16), Data},
      {"CoreBitCount16", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.Core = true; F.BitCount = 16; }, 16), Data},
      {"InfoHeader39", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.HeaderSize = 39; }, 16), Data},
      {"InfoHeader16", WithField(Fields(2, 2, 16), [](BmpFields& F) { F.HeaderSize = 16; F.BitCount = 8; }, 16), Data},
      {"TopDownHeight65536", WithField(Fields(1, -65536, 16), [](BmpFields&) {}, 16), Data},
      {"TopDownHeightInt32Min", WithField(Fields(1, INT32_MIN, 16), [](BmpFields&) {}, 16), Data},
      {"NegativeWidth", WithField(Fields(-2, 2, 16), [](BmpFields&) {}, 16), Data},
      {"Width65536", WithField(Fields(65536, 1, 16), [](BmpFields&) {}, 16), Data},
      {"Height65536", WithField(Fields(1, 65536, 16), [](BmpFields&) {}, 16), Data},
      {"Pal8Width65536", WithField(Fields(65536, 1, 16), [](BmpFields& F) { F.BitCount = 8; }, 16), Data},
      // clang-format on
      // Short data of the decoded kinds: the table (with bfOffBits beyond the data), the rows,
      // a run-length stream that ends before its end of bitmap, in an absolute run or a delta.
      {"Pal8TableCutShort", BmpFile(CutPalette, Bytes(100, 3), {}), Palette},
      {"CorePal8TableCutShort", BmpFile(CorePalette, Bytes(100, 3), {}), Palette},
      {"CoreHeaderCutShort", Bytes(CoreWhole.begin(), CoreWhole.begin() + 22), Data},
      {"Pal4RowsCutShort", BmpFile(Kind(9, 2, 4), Bytes(64, 1), Bytes(7, 1)), Data},
      {"Bits16RowsCutShort", BmpFile(Kind(3, 2, 16), {}, Bytes(13, 1)), Data},
      {"Bits32RowsCutShort", BmpFile(Kind(2, 2, 32), {}, Bytes(15, 1)), Data},
      {"Rle8EndsBeforeEndOfBitmap", BmpFile(Kind(4, 2, 8, 1, 2), Bytes(8, 1), {4, 1, 0, 0, 2, 1}),
       Data},
      {"Rle8AbsoluteRunCut", BmpFile(Kind(4, 2, 8, 1, 2), Bytes(8, 1), {0, 4, 1, 1}), Data},
      {"Rle4DeltaCut", BmpFile(Kind(4, 2, 4, 2, 2), Bytes(8, 1), {2, 0x11, 0, 2, 1}), Data},
      {"Rle8OddByte", BmpFile(Kind(4, 2, 8, 1, 2), Bytes(8, 1), {4}), Data},
  };
  return Cases;
}

class BmpFailure : public GLTextureTest,
                   public ::testing::WithParamInterface<std::tuple<FailureCase, Branch>> {};

TEST_P(BmpFailure, OneMessageFalseTextureUntouched) {
  const FailureCase& C = std::get<0>(GetParam());
  Branch Branch = std::get<1>(GetParam());
  TempDir Dir;
  ReadOutcome Out = RunReader(ReadBmpTexture, Branch, Dir, C.Name + ".bmp", C.File, "BMP");
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  EXPECT_FALSE(Out.Result);
  EXPECT_EQ(Out.Texture, UntouchedName);
  EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
  ASSERT_EQ(Out.Boxes.size(), 1u);
  EXPECT_EQ(Out.Boxes[0].Text,
            Branch == Branch::File ? C.FileText : "Unable to read from resource - " + Out.FileName);
  EXPECT_EQ(Out.Boxes[0].Caption, "BMP Unit");
  EXPECT_EQ(Out.Boxes[0].Type, MB_OK);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpFailure,
                         ::testing::Combine(::testing::ValuesIn(FailureCases()), AllBranches),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, Branch>>& p) {
                           return std::get<0>(p.param).Name + BranchName(std::get<1>(p.param));
                         });

class BmpSource : public GLTextureTest {
 protected:
  ReadOutcome Call(const std::string& FileName, bool FromResource) {
    ReadOutcome Out;
    MessageBoxRecorder Boxes;
    Out.OpenFilesBefore = CountOpenFiles();
    GLuint Texture = UntouchedName;
    try {
      Out.Result = ReadBmpTexture(FileName, Texture, GL_LINEAR, GL_LINEAR, FromResource);
    } catch (const std::exception& E) {
      Out.Threw = true;
      Out.Thrown = E.what();
    }
    Out.OpenFilesAfter = CountOpenFiles();
    Out.Texture = Texture;
    Out.Boxes = Boxes.Boxes();
    return Out;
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
  std::string Missing = Dir.Path("missing.bmp");
  ExpectOneBox(Call(Missing, false), "Error opening " + Missing, "BMP Unit");
  std::string Directory = Dir.Path("folder.bmp");
  ASSERT_EQ(mkdir(Directory.c_str(), 0700), 0);
  ExpectOneBox(Call(Directory, false), "Error opening " + Directory, "BMP Unit");
  std::string SocketFile = Dir.Path("sock.bmp");
  ASSERT_TRUE(MakeSocketFile(SocketFile));
  ExpectOneBox(Call(SocketFile, false), "Error opening " + SocketFile, "BMP Unit");
}

TEST_F(BmpSource, MissingResourceIsNotFound) {
  for (std::string Name : {"nosuchbitmap.bmp", ".\\x.bmp", ".bmp"})
    ExpectOneBox(Call(Name, true), "File not found in resource - " + Name, "BMP Texture");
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
  for (const HugeCase& C : HugeCases()) {
    SCOPED_TRACE(C.Name);
    Bytes File = BmpFile(C.Fields, {}, Bytes(64, 1));
    std::string Path = Dir.Path(std::string(C.Name) + ".bmp");
    WriteBytes(Path, File);
    long Before = PeakResidentKiB();
    ReadOutcome Out = Call(Path, false);
    EXPECT_TRUE(Out.Threw);
    EXPECT_FALSE(Out.Result);
    EXPECT_EQ(Out.Texture, UntouchedName);
    EXPECT_TRUE(Out.Boxes.empty());
    EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);

    MessageBoxRecorder Boxes;
    GLuint Texture = UntouchedName;
    EXPECT_FALSE(LoadTextureImage(Path, Texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(Texture, UntouchedName);
    EXPECT_TRUE(Boxes.Boxes().empty());

    RegisterResourceCopy(C.Name, "BMP", File);
    ExpectOneBox(Call(std::string(C.Name) + ".bmp", true),
                 "Unable to read from resource - " + std::string(C.Name) + ".bmp", "BMP Unit");
    ExpectOneBox(
        RunReader(ReadBmpTexture, Branch::Memory, Dir, std::string(C.Name) + ".bmp", File, "BMP"),
        "Unable to read from resource - " + std::string(C.Name) + ".bmp", "BMP Unit");
    EXPECT_LT(PeakResidentKiB() - Before, 64 * 1024);
  }
}

// The decoder on its own: a header-only request gives the size and layout and reads no pixels;
// a stored 24-bit block in memory is handed over in place, and one short of the rows is refused.
TEST(BmpDecoder, HeaderOnlyAndBlockInPlace) {
  namespace Core = OpenGLutils::Core;
  namespace Formats = OpenGLutils::Formats;
  const Picture P = NoisePicture(3, 2, 3, 30);
  const Bytes File = BmpFile(Fields(3, 2, 0), {}, BmpBlock(P, 0));
  Core::MemorySource Header(File.data(), File.size());
  Core::DecodeRequest OnlySize;
  OnlySize.HeaderOnly = true;
  const Core::Decoded Info = Formats::DecodeBmp(Header, OnlySize);
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info.Width, 3);
  EXPECT_EQ(Info.Height, 2);
  EXPECT_EQ(Info.Order, Core::Layout::Bgr);
  EXPECT_EQ(Info.Stride, 12u);
  EXPECT_EQ(Info.Pixels, nullptr);

  Core::MemorySource Whole(File.data(), File.size());
  const Core::Decoded Block = Formats::DecodeBmp(Whole, Core::DecodeRequest());
  ASSERT_TRUE(Block);
  EXPECT_EQ(Block.Pixels, File.data() + 54);
  EXPECT_TRUE(Block.Storage.empty());

  Core::MemorySource Cut(File.data(), File.size() - 4);  // 20 of the 21 bytes the rows cover
  const Core::Decoded ShortBlock = Formats::DecodeBmp(Cut, Core::DecodeRequest());
  EXPECT_EQ(ShortBlock.Error, OpenGLutils::Status::Corrupt);
  EXPECT_EQ(ShortBlock.Reason, int(Formats::BmpReason::DataShort));
}

TEST_F(BmpSource, LoadsThroughLoadTextureImage) {
  std::string Name = Dir.Path("front.Bmp");
  WriteBytes(Name, BmpFile(Fields(1, 1, 4), {}, {10, 20, 30, 0}));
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
