// make_seeds.cpp - writes the fuzzers' seed images: small TGA, BMP, JPEG and PNG files of every
// kind and variant the readers meet, the ones they refuse included.
// Usage: make_seeds OUTDIR   (creates OUTDIR/tga, OUTDIR/bmp, OUTDIR/jpeg, OUTDIR/png, and the
// folders of the formats beyond those four: format_seeds.cpp)
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FormatFiles.h"
#include "FormatSeeds.h"
#include "TestImages.h"
#include <png.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;
// Set once by main before the first Save and only read after that. Save builds each path from it,
// so a Make function called earlier would write below the filesystem root, at "/tga" for instance.
std::string OutDir;
int Written = 0;

// Writes one seed as OutDir/Kind/Name, replacing a file of that name. The mkdir result is ignored
// because the folder already exists from the second file on; if it truly can't be created, fopen
// fails next. A failed open or short write ends the process with status 1, so an incomplete set is
// not reported as done. An empty B still gives a zero-length file, since fwrite's 0 equals its
// size.
void Save(const std::string& Kind, const std::string& Name, const Bytes& B) {
  std::string Dir = OutDir + "/" + Kind;
  mkdir(Dir.c_str(), 0755);
  std::string Path = Dir + "/" + Name;
  FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F || std::fwrite(B.data(), 1, B.size(), F) != B.size()) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", Path.c_str());
    std::exit(1);
  }
  std::fclose(F);
  ++Written;
}

// Low byte first, the order TGA and BMP both use: 0x1234 is stored as 34 12. Bits above the low 16
// are dropped without notice.
void Put16(Bytes& B, unsigned V) {
  B.push_back(V & 0xFF);
  B.push_back((V >> 8) & 0xFF);
}
// Low half first, so 0x11223344 becomes 44 33 22 11. PNG fields need the opposite order and go
// through PutBe32.
void Put32(Bytes& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// A picture with gradients and some detail, so every coder has something to code.
unsigned char Sample(unsigned X, unsigned Y, unsigned C) {
  // Depends on nothing but its arguments, so each run produces the same bytes. The sum wraps at
  // 256: X 3, Y 1, C 2 gives 111 + 11 + 170 + 0 = 292, stored as 36.
  return static_cast<unsigned char>((X * 37 + Y * 11 + C * 85 + ((X ^ Y) & 5) * 20) & 0xFF);
}

// --- TGA ---------------------------------------------------------------------------------------
Bytes TgaHeader(unsigned idLen, unsigned CmapType, unsigned Type, unsigned W, unsigned H,
                unsigned Depth, unsigned Desc) {
  // Builds the fixed 18-byte header alone. The caller appends the id bytes, the colour map and the
  // pixels, in that order, and must keep their sizes in step with the header unless the seed is
  // meant to be inconsistent. A nonzero CmapType announces 256 entries of 24 bits, which is 768
  // bytes.
  Bytes B = {static_cast<unsigned char>(idLen), static_cast<unsigned char>(CmapType),
             static_cast<unsigned char>(Type)};
  Put16(B, 0);  // first colour map entry
  Put16(B, CmapType ? 256 : 0);
  B.push_back(CmapType ? 24 : 0);
  Put16(B, 0);
  Put16(B, 0);
  Put16(B, W);
  Put16(B, H);
  B.push_back(static_cast<unsigned char>(Depth));
  // The low four bits count alpha bits, 0x10 means rows run right to left and 0x20 means the top
  // row comes first. 0x38 is therefore a top right origin with 8 alpha bits.
  B.push_back(static_cast<unsigned char>(Desc));
  return B;
}

// A colour-mapped header: Length entries of EntryBits starting at index First; 8-bit indices.
Bytes TgaMapHeader(unsigned Type, unsigned W, unsigned H, unsigned First, unsigned Length,
                   unsigned EntryBits, unsigned Desc) {
  Bytes B = {0, 1, static_cast<unsigned char>(Type)};
  // Only Length entries are stored in the file, the first of them standing for index First. With
  // First 4 and Length 12 the map covers indices 4 to 15.
  Put16(B, First);
  Put16(B, Length);
  B.push_back(static_cast<unsigned char>(EntryBits));
  Put16(B, 0);
  Put16(B, 0);
  Put16(B, W);
  Put16(B, H);
  B.push_back(8);
  B.push_back(static_cast<unsigned char>(Desc));
  return B;
}

// Rows are packed with no padding. It also makes colour maps, as one row of Length entries with
// the entry size in bytes as Bpp, and BMP rows when the caller passes a width already rounded up
// to 4 bytes.
Bytes TgaPixels(unsigned W, unsigned H, unsigned Bpp) {
  Bytes P;
  for (unsigned Y = 0; Y < H; ++Y)
    for (unsigned X = 0; X < W; ++X)
      for (unsigned C = 0; C < Bpp; ++C) P.push_back(Sample(X, Y, C));
  return P;
}

// Run-length packets: runs of 3 equal pixels, then raw stretches; packets cross row ends.
Bytes TgaRle(unsigned W, unsigned H, unsigned Bpp) {
  Bytes Out;
  // K counts pixels written and Turn counts packets. Even turns are runs and odd turns are raw;
  // every third turn, from turn 0, takes 5 pixels and the others 3. For 7x5 the packets begin run
  // 5, raw 3, run 3, raw 5, so the second one already crosses the end of the first row.
  unsigned Total = W * H, K = 0, Turn = 0;
  while (K < Total) {
    // The cap at the pixels left makes the stream end exactly at W * H. For 7x5 the tenth packet
    // would be 5 long but only 2 pixels remain.
    unsigned N = std::min<unsigned>(Total - K, (Turn % 3 == 0) ? 5 : 3);
    if (Turn++ % 2 == 0) {
      // The top bit marks a run and the low seven bits hold the count less one, so a run of 5 is
      // 0x84 followed by a single pixel. A raw packet of 3 is 0x02 followed by three pixels.
      Out.push_back(static_cast<unsigned char>(0x80 + N - 1));
      for (unsigned C = 0; C < Bpp; ++C) Out.push_back(Sample(K, Turn, C));
    } else {
      Out.push_back(static_cast<unsigned char>(N - 1));
      for (unsigned I = 0; I < N; ++I)
        for (unsigned C = 0; C < Bpp; ++C) Out.push_back(Sample(K + I, Turn, C));
    }
    K += N;
  }
  return Out;
}

// A is taken by value, so it can be extended and returned without touching the caller's vector,
// and calls can be nested to join header, map and pixels.
Bytes Cat(Bytes A, const Bytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// File names start with the image type from the header: 1, 2 and 3 are raw colour-mapped, true
// colour and grey, and 9, 10 and 11 are their run-length forms.
void MakeTga() {
  Save("tga", "t2_24_4x3.tga", Cat(TgaHeader(0, 0, 2, 4, 3, 24, 0), TgaPixels(4, 3, 3)));
  Save("tga", "t2_24_5x3.tga", Cat(TgaHeader(0, 0, 2, 5, 3, 24, 0), TgaPixels(5, 3, 3)));
  Save("tga", "t2_32_5x2.tga", Cat(TgaHeader(0, 0, 2, 5, 2, 32, 8), TgaPixels(5, 2, 4)));
  Save("tga", "t10_24_7x5.tga", Cat(TgaHeader(0, 0, 10, 7, 5, 24, 0), TgaRle(7, 5, 3)));
  Save("tga", "t10_32_6x4.tga", Cat(TgaHeader(0, 0, 10, 6, 4, 32, 8), TgaRle(6, 4, 4)));
  // The eight zeros are the two 4-byte offsets of the optional areas, both absent.
  Bytes Footer = {0, 0, 0, 0, 0, 0, 0, 0};
  const char Sig[] = "TRUEVISION-XFILE.";
  // sizeof counts the terminating zero, which belongs to the signature: 8 + 18 gives the 26-byte
  // footer.
  Footer.insert(Footer.end(), Sig, Sig + sizeof Sig);
  Save("tga", "t2_24_footer.tga",
       Cat(Cat(TgaHeader(0, 0, 2, 3, 3, 24, 0), TgaPixels(3, 3, 3)), Footer));
  Save("tga", "t10_24_footer.tga",
       Cat(Cat(TgaHeader(0, 0, 10, 3, 3, 24, 0), TgaRle(3, 3, 3)), Footer));
  // The id length in the header must match the five bytes placed between header and pixels, or the
  // picture would be read from a shifted position.
  Save("tga", "t2_24_id5.tga",
       Cat(Cat(TgaHeader(5, 0, 2, 4, 2, 24, 0), Bytes{'h', 'e', 'l', 'l', 'o'}),
           TgaPixels(4, 2, 3)));
  Save("tga", "t2_24_topdown.tga", Cat(TgaHeader(0, 0, 2, 4, 4, 24, 0x20), TgaPixels(4, 4, 3)));
  Save("tga", "t2_24_righttoleft.tga", Cat(TgaHeader(0, 0, 2, 5, 3, 24, 0x10), TgaPixels(5, 3, 3)));
  Save("tga", "t10_32_id9_topright.tga",
       Cat(Cat(TgaHeader(9, 0, 10, 6, 4, 32, 0x38), Bytes(9, 'i')), TgaRle(6, 4, 4)));
  // A zero dimension leaves no pixels to store, so the file is the header alone.
  Save("tga", "t2_24_0x4.tga", TgaHeader(0, 0, 2, 0, 4, 24, 0));
  Save("tga", "t10_32_0x0.tga", TgaHeader(0, 0, 10, 0, 0, 32, 0));
  Save("tga", "t1_colormapped.tga",
       Cat(Cat(TgaHeader(0, 1, 1, 4, 4, 8, 0), Bytes(256 * 3, 0x40)), Bytes(16, 7)));
  Save("tga", "t3_gray.tga", Cat(TgaHeader(0, 0, 3, 4, 4, 8, 0), Bytes(16, 0x80)));
  Save("tga", "t2_16bit.tga", Cat(TgaHeader(0, 0, 2, 4, 4, 16, 0), Bytes(32, 0x11)));
  // The header announces a 768-byte map, but only the 48 pixel bytes follow it, so the position
  // after the map lies beyond the end of the file.
  Save("tga", "t2_cmap1.tga", Cat(TgaHeader(0, 1, 2, 4, 4, 24, 0), TgaPixels(4, 4, 3)));
  Bytes Rle = TgaRle(8, 8, 3);
  // The full stream is 138 bytes, so 69 remain. That ends inside a raw packet, after 33 of the 64
  // pixels and two bytes of the next.
  Rle.resize(Rle.size() / 2);
  Save("tga", "t10_24_short_stream.tga", Cat(TgaHeader(0, 0, 10, 8, 8, 24, 0), Rle));
  Bytes Px = TgaPixels(8, 8, 4);
  // Of 256 bytes 247 remain, which is 61 whole pixels and three bytes of another, so the cut also
  // falls within a pixel.
  Px.resize(Px.size() - 9);
  Save("tga", "t2_32_truncated.tga", Cat(TgaHeader(0, 0, 2, 8, 8, 32, 0), Px));
  // 0x87 is a run of 8, while the 3x2 image has room for 6.
  Save("tga", "t10_24_run_past_end.tga",
       Cat(TgaHeader(0, 0, 10, 3, 2, 24, 0), Bytes{0x87, 1, 2, 3}));
  // Colour-mapped (map entries of 15, 16, 24, 32 bits, a first entry index), grey and grey +
  // alpha, 15/16-bit true colour; raw and run-length, from other corners.
  Save("tga", "t1_map32_first4_5x3.tga",
       Cat(Cat(TgaMapHeader(1, 5, 3, 4, 12, 32, 0), TgaPixels(12, 1, 4)), TgaPixels(5, 3, 1)));
  // Descriptor 0x31 is a top right origin with one alpha bit, the top bit of each 16-bit map
  // entry. The indices come from Sample and are not held below the map's 20 entries.
  Save("tga", "t1_map16_alpha_topright_4x4.tga",
       Cat(Cat(TgaMapHeader(1, 4, 4, 0, 20, 16, 0x31), TgaPixels(20, 1, 2)), TgaPixels(4, 4, 1)));
  Save("tga", "t9_map24_rle_7x5.tga",
       Cat(Cat(TgaMapHeader(9, 7, 5, 0, 256, 24, 0), TgaPixels(256, 1, 3)), TgaRle(7, 5, 1)));
  // A 15-bit entry still takes two bytes, hence the 2 in TgaPixels. The map starts at index 2, so
  // its 30 entries cover 2 to 31.
  Save("tga", "t9_map15_rle_topleft_6x4.tga",
       Cat(Cat(TgaMapHeader(9, 6, 4, 2, 30, 15, 0x20), TgaPixels(30, 1, 2)), TgaRle(6, 4, 1)));
  Save("tga", "t11_gray_rle_7x5.tga", Cat(TgaHeader(0, 0, 11, 7, 5, 8, 0), TgaRle(7, 5, 1)));
  Save("tga", "t3_gray16_alpha_5x3.tga", Cat(TgaHeader(0, 0, 3, 5, 3, 16, 8), TgaPixels(5, 3, 2)));
  Save("tga", "t11_gray16_rle_6x4.tga", Cat(TgaHeader(0, 0, 11, 6, 4, 16, 0x18), TgaRle(6, 4, 2)));
  Save("tga", "t2_15bit_5x3.tga", Cat(TgaHeader(0, 0, 2, 5, 3, 15, 0), TgaPixels(5, 3, 2)));
  Save("tga", "t10_16bit_alpha_rle_7x5.tga",
       Cat(TgaHeader(0, 0, 10, 7, 5, 16, 1), TgaRle(7, 5, 2)));
  // 256 entries of 3 bytes are announced, but only 100 bytes follow, so the file ends inside the
  // map.
  Save("tga", "t1_map24_short_map.tga", Cat(TgaMapHeader(1, 4, 4, 0, 256, 24, 0), Bytes(100, 7)));
}

// --- BMP ---------------------------------------------------------------------------------------
Bytes Bmp(int W, int H, unsigned Bits, uint32_t Compression, uint32_t SizeImage, uint32_t clrUsed,
          size_t PixelBytes) {
  // Writes the 14-byte file header, the 40-byte information header, clrUsed palette entries and
  // PixelBytes of pattern. The size fields and PixelBytes are independent arguments, so a seed can
  // contradict itself. With PixelBytes 0 the caller appends its own data at the offset written
  // here.
  Bytes B = {'B', 'M'};
  Put32(B, static_cast<uint32_t>(54 + clrUsed * 4 + PixelBytes));
  Put32(B, 0);
  Put32(B, 54 + clrUsed * 4);
  Put32(B, 40);
  // The cast keeps the two's complement bits, so a height of -3 is stored as 0xFFFFFFFD, BMP's
  // sign for rows stored top first.
  Put32(B, static_cast<uint32_t>(W));
  Put32(B, static_cast<uint32_t>(H));
  Put16(B, 1);
  Put16(B, Bits);
  Put32(B, Compression);
  Put32(B, SizeImage);
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, clrUsed);
  Put32(B, 0);
  for (uint32_t I = 0; I < clrUsed; ++I) Put32(B, I * 0x010101u);
  unsigned Aw = static_cast<unsigned>(W < 0 ? -W : W), Ah = static_cast<unsigned>(H < 0 ? -H : H);
  // Rounds the row up to a multiple of 4: five pixels of 24 bits are 15 bytes, stored as 16. It
  // only steers the pattern here, as the amount written is PixelBytes.
  size_t Stride = (Aw * Bits / 8 + 3) & ~size_t(3);
  for (size_t I = 0; I < PixelBytes; ++I) {
    // Stride is 0 for a zero width, and the test keeps that from dividing by zero.
    unsigned Y = Stride ? static_cast<unsigned>(I / Stride) : 0;
    unsigned X = Stride ? static_cast<unsigned>(I % Stride) : 0;
    // Padding bytes inside a row receive pattern values as well; only bytes after the last row are
    // zero.
    B.push_back(Y < Ah ? Sample(X, Y, 1) : 0);
  }
  return B;
}

// The same bitmap with a longer information header (biSize) and Gap bytes before the pixels,
// bfOffBits pointing past both, as later writers make them.
Bytes WithLongerHeader(Bytes B, uint32_t biSize, size_t Gap, size_t PixelBytes) {
  // Found by counting back from the end, so B must finish with exactly PixelBytes of pixels, and
  // this must be read before anything is inserted.
  const size_t PixelsAt = B.size() - PixelBytes;
  // The gap goes in first because it lies later in the file. Inserting the header bytes first
  // would move the pixels and make PixelsAt stale.
  B.insert(B.begin() + static_cast<long>(PixelsAt), Gap, 0x5A);
  // The extra bytes follow the 40-byte header, which pushes any palette behind the longer one.
  // biSize must be at least 40, as the subtraction is unsigned. The filler is nonzero, so the
  // added fields hold junk until WithMasks overwrites the first of them.
  B.insert(B.begin() + 54, biSize - 40, 0xA5);
  // For the 108-byte header with 4 palette entries and a gap of 6, the pixels move from 54 + 16 =
  // 70 to 70 + 68 + 6 = 144.
  const uint32_t OffBits = static_cast<uint32_t>(PixelsAt + (biSize - 40) + Gap);
  for (int I = 0; I < 4; ++I) {
    // bfOffBits sits at byte 10 and biSize at byte 14, both low byte first.
    B[size_t(10 + I)] = static_cast<unsigned char>(OffBits >> (8 * I));
    B[size_t(14 + I)] = static_cast<unsigned char>(biSize >> (8 * I));
  }
  return B;
}

// Bit fields after a 40-byte header (bfOffBits moved past them), or in place of a longer
// header's first masks.
Bytes WithMasks(Bytes B, const std::vector<uint32_t>& Masks, bool inHeader) {
  Bytes M;
  for (uint32_t V : Masks) Put32(M, V);
  // Overwriting changes no offsets, but needs a header already lengthened by WithLongerHeader;
  // after a plain 40-byte header, byte 54 is the palette or the pixels.
  if (inHeader) {
    std::copy(M.begin(), M.end(), B.begin() + 54);
    return B;
  }
  B.insert(B.begin() + 54, M.begin(), M.end());
  // Reads the old offset back and adds the masks' size: three masks give 54 + 12 = 66, four give
  // 70. The last byte is widened before its shift so that it can't run into the sign bit of an
  // int.
  const uint32_t OffBits =
      (B[10] | B[11] << 8 | B[12] << 16 | uint32_t(B[13]) << 24) + uint32_t(M.size());
  for (int I = 0; I < 4; ++I) B[size_t(10 + I)] = static_cast<unsigned char>(OffBits >> (8 * I));
  return B;
}

// The 12-byte core header, 2^bits 3-byte palette entries, PixelBytes of rows.
Bytes CoreBmp(unsigned W, unsigned H, unsigned Bits, size_t PixelBytes) {
  // The file header and core header take 14 + 12 = 26 bytes. At 8 bits the table is 768 bytes and
  // the pixels start at 794; at 1 bit it is 6 bytes and they start at 32; above 8 bits there is
  // none.
  const uint32_t Table = Bits <= 8 ? (1u << Bits) * 3 : 0;
  Bytes B = {'B', 'M'};
  Put32(B, static_cast<uint32_t>(26 + Table + PixelBytes));
  Put32(B, 0);
  Put32(B, 26 + Table);
  Put32(B, 12);
  // The core header has 16-bit dimensions, and its palette entries have three bytes instead of
  // four.
  Put16(B, W);
  Put16(B, H);
  Put16(B, 1);
  Put16(B, Bits);
  for (uint32_t I = 0; I < Table; ++I) B.push_back(static_cast<unsigned char>(I * 7));
  for (size_t I = 0; I < PixelBytes; ++I) B.push_back(Sample(unsigned(I), 1, 2));
  return B;
}

// RLE8 (bits 8) or RLE4 (bits 4) data: per row a run, an absolute stretch of 3 and a run to the
// end; a delta over one row; the end of bitmap.
Bytes RleStream(unsigned W, unsigned H, unsigned Bits) {
  Bytes S;
  for (unsigned Y = 0; Y < H; ++Y) {
    if (Y == 1) {
      // The line end of row 0 has put the position at column 0 of row 1, and the delta moves it to
      // column 1 of row 2. Row 1 is thus never written, and at width 9 the nine pixels of row 2
      // begin one column in and reach one past the row.
      S.insert(S.end(), {0, 2, 1, 1});  // delta: one right, one up
      continue;
    }
    S.insert(S.end(), {2, static_cast<unsigned char>(Y * 0x11 + 1)});
    // Absolute data is padded to an even number of bytes. Three 8-bit indices need the extra 0,
    // while three 4-bit ones already fill two bytes as 0x56 0x70.
    if (Bits == 8) S.insert(S.end(), {0, 3, 5, 6, 7, 0});
    else S.insert(S.end(), {0, 3, 0x56, 0x70});
    // Two run pixels and three absolute ones come first, so W - 5 completes the row: 4 at width 9.
    // The closing 0, 0 ends the line.
    S.insert(S.end(), {static_cast<unsigned char>(W > 5 ? W - 5 : 1), 0x23, 0, 0});
  }
  S.insert(S.end(), {0, 1});
  return S;
}

void MakeBmp() {
  // Palettes of 1, 4 and 8 bits (biClrUsed 0 meaning 2^bits), top-down rows; RLE8 and RLE4;
  // 16-bit 5-5-5 and bit fields; 32-bit alpha in a V5 header and BI_ALPHABITFIELDS; the core
  // header. (Bmp writes biClrUsed grey entries.)
  Save("bmp", "b1_9x3_clrused2.bmp", Bmp(9, 3, 1, 0, 12, 2, 12));
  Save("bmp", "b4_5x-3_topdown.bmp", Bmp(5, -3, 4, 0, 12, 16, 12));
  // Width 6 is passed as 8 so that each row includes its padding. The pixel offset is 54, which
  // leaves no room for the 256 entries that a zero count implies.
  Save("bmp", "b8_6x4_clrused0.bmp", Cat(Bmp(6, 4, 8, 0, 0, 0, 0), TgaPixels(8, 4, 1)));
  // The palette has 8 entries, but the runs also use index 0x23, which lies beyond it.
  Save("bmp", "b8_rle8_delta_9x4.bmp", Cat(Bmp(9, 4, 8, 1, 0, 8, 0), RleStream(9, 4, 8)));
  Save("bmp", "b4_rle4_delta_9x4.bmp", Cat(Bmp(9, 4, 4, 2, 0, 16, 0), RleStream(9, 4, 4)));
  Save("bmp", "b16_565_bitfields_5x3.bmp",
       WithMasks(Bmp(5, 3, 16, 3, 0, 0, 36), {0xF800, 0x7E0, 0x1F}, false));
  Save("bmp", "b32_abf_3x3.bmp",
       WithMasks(Bmp(3, 3, 32, 6, 0, 0, 36), {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false));
  Save("bmp", "b32_v5_alpha_3x-3.bmp",
       WithMasks(WithLongerHeader(Bmp(3, -3, 32, 3, 0, 0, 36), 124, 0, 36),
                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, true));
  Save("bmp", "b16_v5_4444_4x2.bmp",
       WithMasks(WithLongerHeader(Bmp(4, 2, 16, 3, 0, 0, 16), 124, 0, 16),
                 {0xF00, 0xF0, 0xF, 0xF000}, true));
  Save("bmp", "core_b8_5x3.bmp", CoreBmp(5, 3, 8, 24));
  Save("bmp", "core_b1_9x2.bmp", CoreBmp(9, 2, 1, 8));
  Save("bmp", "core_b24_3x2.bmp", CoreBmp(3, 2, 24, 24));

  Save("bmp", "b24_4x4.bmp", Bmp(4, 4, 24, 0, 48, 0, 48));
  Save("bmp", "b24_5x3_padded.bmp", Bmp(5, 3, 24, 0, 48, 0, 48));
  Save("bmp", "b24_5x3_sizeimage0.bmp", Bmp(5, 3, 24, 0, 0, 0, 48));
  // biSizeImage says 30, while two rows of 24 bytes are present.
  Save("bmp", "b24_7x2_sizeimage_short.bmp", Bmp(7, 2, 24, 0, 30, 0, 48));
  Save("bmp", "b24_4x4_clrused16.bmp", Bmp(4, 4, 24, 0, 48, 16, 48));
  Save("bmp", "b24_1x1.bmp", Bmp(1, 1, 24, 0, 4, 0, 4));
  Save("bmp", "b24_0x3.bmp", Bmp(0, 3, 24, 0, 0, 0, 0));
  Save("bmp", "b24_4x-4_topdown.bmp", Bmp(4, -4, 24, 0, 48, 0, 48));
  Save("bmp", "b24_5x3_v5header.bmp", WithLongerHeader(Bmp(5, 3, 24, 0, 48, 0, 48), 124, 0, 48));
  Save("bmp", "b24_5x-3_v4header_table_gap.bmp",
       WithLongerHeader(Bmp(5, -3, 24, 0, 0, 4, 48), 108, 6, 48));
  Save("bmp", "b8_4x4_palette.bmp", Bmp(4, 4, 8, 0, 16, 256, 16));
  Save("bmp", "b32_3x3.bmp", Bmp(3, 3, 32, 0, 36, 0, 36));
  Save("bmp", "b16_4x2.bmp", Bmp(4, 2, 16, 0, 16, 0, 16));
  // The ten bytes are the plain pattern, not a built stream. They open with 85, 142, a run of 85
  // pixels in a row of 4.
  Save("bmp", "b8_rle8.bmp", Bmp(4, 4, 8, 1, 10, 2, 10));
  // The dimensions call for 630000 bytes of rows and the file has 64.
  Save("bmp", "b24_huge_dims.bmp", Bmp(70000, 3, 24, 0, 0, 0, 64));
  Bytes Trunc = Bmp(8, 8, 24, 0, 192, 0, 192);
  Trunc.resize(Trunc.size() - 20);
  Save("bmp", "b24_8x8_truncated.bmp", Trunc);
  Bytes Header = Bmp(2, 2, 24, 0, 16, 0, 16);
  // Cuts the file 26 bytes into the 40-byte information header.
  Header.resize(40);
  Save("bmp", "b_header_cut.bmp", Header);
}

// --- JPEG --------------------------------------------------------------------------------------
// Compresses a w x h picture of `components` channels in `space` at quality 85; Tune adjusts the
// request. Returns an empty vector when this libjpeg cannot write such a file.
Bytes Jpeg(unsigned W, unsigned H, int Components, JpegColour Space,
           const std::function<void(JpegRequest&)>& Tune) {
  Bytes Pixels;
  for (unsigned Y = 0; Y < H; ++Y)
    for (unsigned X = 0; X < W; ++X)
      for (int C = 0; C < Components; ++C) Pixels.push_back(Sample(X, Y, static_cast<unsigned>(C)));
  JpegRequest Request;
  Request.Width = static_cast<int>(W);
  Request.Height = static_cast<int>(H);
  Request.Components = Components;
  Request.Input = Space;
  Request.Quality = 85;
  // Runs after the defaults are set, so it can override any of them. An empty function, which
  // nullptr converts to, leaves them as they are.
  if (Tune) Tune(Request);
  return EncodeJpeg(Request, Pixels.data());
}

// The empty check keeps a variant this libjpeg lacks from becoming a zero-length seed. It is
// reported and left out of the count, so the number of files can differ between builds.
void SaveJpeg(const std::string& Name, const Bytes& B) {
  if (B.empty())
    std::fprintf(stderr, "make_seeds: this libjpeg cannot write %s; skipped\n", Name.c_str());
  else Save("jpeg", Name, B);
}

// Luma sampled h0 x v0, both chroma components h1 x v1.
void Sampling(JpegRequest& R, int H0, int V0, int H1, int V1) {
  // Replaces the list with three entries, so it suits three-component requests only.
  R.Sampling = {{H0, V0}, {H1, V1}, {H1, V1}};
}

// Offset of the first byte after the SOFn marker segment's length field (the precision byte).
size_t FindSof(const Bytes& B) {
  // Starts after the two-byte SOI. C4, C8 and CC fall in the SOFn range without being frame
  // headers, so they are passed over. I + 4 skips the marker and the length field; it is at least
  // 6, which leaves 0 free to mean that none was found.
  for (size_t I = 2; I + 4 < B.size(); ++I)
    if (B[I] == 0xFF && B[I + 1] >= 0xC0 && B[I + 1] <= 0xCF && B[I + 1] != 0xC4 &&
        B[I + 1] != 0xC8 && B[I + 1] != 0xCC)
      return I + 4;
  return 0;
}

void MakeJpeg() {
  SaveJpeg("base_420_16x16.jpg", Jpeg(16, 16, 3, JpegColour::Rgb, nullptr));
  SaveJpeg("base_444_17x13.jpg",
           Jpeg(17, 13, 3, JpegColour::Rgb, [](auto& C) { Sampling(C, 1, 1, 1, 1); }));
  SaveJpeg("base_422_24x8.jpg",
           Jpeg(24, 8, 3, JpegColour::Rgb, [](auto& C) { Sampling(C, 2, 1, 1, 1); }));
  SaveJpeg("base_411_33x9.jpg",
           Jpeg(33, 9, 3, JpegColour::Rgb, [](auto& C) { Sampling(C, 4, 1, 1, 1); }));
  SaveJpeg("base_odd_sampling_21x19.jpg", Jpeg(21, 19, 3, JpegColour::Rgb, [](auto& C) {
             // Luma is 3x2, and the next line widens the second chroma component to 3x1, so the
             // two chroma planes differ in width.
             Sampling(C, 3, 2, 1, 1);
             C.Sampling[2].first = 3;
           }));
  SaveJpeg("base_1x1.jpg", Jpeg(1, 1, 3, JpegColour::Rgb, nullptr));
  // EXIF orientation 6 (big-endian) in an APP1 segment: the EXIF reader and the turn upright.
  SaveJpeg("exif_orientation6_17x13.jpg",
           WithApp1(Jpeg(17, 13, 3, JpegColour::Rgb, nullptr), ExifBlock(6, false)));
  SaveJpeg("gray_15x9.jpg", Jpeg(15, 9, 1, JpegColour::Gray, nullptr));
  SaveJpeg("prog_420_32x24.jpg",
           Jpeg(32, 24, 3, JpegColour::Rgb, [](auto& C) { C.Progressive = true; }));
  SaveJpeg("prog_444_9x9.jpg", Jpeg(9, 9, 3, JpegColour::Rgb, [](auto& C) {
             Sampling(C, 1, 1, 1, 1);
             C.Progressive = true;
           }));
  SaveJpeg("prog_gray_20x20.jpg",
           Jpeg(20, 20, 1, JpegColour::Gray, [](auto& C) { C.Progressive = true; }));
  SaveJpeg("arith_base_16x16.jpg",
           Jpeg(16, 16, 3, JpegColour::Rgb, [](auto& C) { C.Arithmetic = true; }));
  SaveJpeg("arith_prog_16x16.jpg", Jpeg(16, 16, 3, JpegColour::Rgb, [](auto& C) {
             C.Progressive = true;
             C.Arithmetic = true;
           }));
  SaveJpeg("restart_every_mcu_24x24.jpg",
           Jpeg(24, 24, 3, JpegColour::Rgb, [](auto& C) { C.RestartInterval = 1; }));
  SaveJpeg("optimized_24x16.jpg",
           Jpeg(24, 16, 3, JpegColour::Rgb, [](auto& C) { C.OptimizeCoding = true; }));
  SaveJpeg("cmyk_16x8.jpg",
           Jpeg(16, 8, 4, JpegColour::Cmyk, [](auto& C) { C.Stored = JpegColour::Cmyk; }));
  SaveJpeg("ycck_16x8.jpg",
           Jpeg(16, 8, 4, JpegColour::Cmyk, [](auto& C) { C.Stored = JpegColour::Ycck; }));
  SaveJpeg("cmyk_no_adobe_16x8.jpg", Jpeg(16, 8, 4, JpegColour::Cmyk, [](auto& C) {
             C.Stored = JpegColour::Cmyk;
             C.AdobeMarker = false;
           }));
  SaveJpeg("prog_cmyk_16x16.jpg", Jpeg(16, 16, 4, JpegColour::Cmyk, [](auto& C) {
             C.Stored = JpegColour::Cmyk;
             C.Progressive = true;
           }));
  SaveJpeg("rgb_no_transform_8x8.jpg",
           Jpeg(8, 8, 3, JpegColour::Rgb, [](auto& C) { C.Stored = JpegColour::Rgb; }));
  SaveJpeg("two_components_8x8.jpg", Jpeg(8, 8, 2, JpegColour::Unknown, nullptr));

  // Markers the writers above do not emit: comments and application segments before the frame.
  Bytes Base = Jpeg(16, 16, 3, JpegColour::Rgb, nullptr);
  if (!Base.empty()) {
    // A segment's length counts its own two bytes but not the marker: 7 is 2 + 5 for this comment,
    // and 10 is 2 + 8 for the APP1 below, whose TIFF header stops after the byte order mark.
    Bytes Extra = {0xFF, 0xFE, 0x00, 0x07, 'h', 'e', 'l', 'l', 'o'};
    Bytes Exif = {0xFF, 0xE1, 0x00, 0x0A, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M'};
    // SOI has to stay first, so the two segments go in right behind it and the rest of the file
    // follows unchanged.
    Bytes WithMarkers(Base.begin(), Base.begin() + 2);
    WithMarkers.insert(WithMarkers.end(), Exif.begin(), Exif.end());
    WithMarkers.insert(WithMarkers.end(), Extra.begin(), Extra.end());
    WithMarkers.insert(WithMarkers.end(), Base.begin() + 2, Base.end());
    SaveJpeg("markers_16x16.jpg", WithMarkers);

    // A 12-bit frame header; an 8-bit libjpeg refuses it.
    Bytes Twelve = Base;
    // The test matters because offset 0 means no frame header was found, and writing there would
    // destroy the SOI marker.
    if (size_t At = FindSof(Twelve)) Twelve[At] = 12;
    SaveJpeg("precision12_16x16.jpg", Twelve);

    Bytes Cut = Base;
    Cut.resize(Base.size() * 2 / 3);
    SaveJpeg("truncated_entropy_16x16.jpg", Cut);
    // The min keeps the end iterator within the vector if the file is shorter than 40 bytes.
    Bytes Header(Base.begin(), Base.begin() + static_cast<long>(std::min<size_t>(Base.size(), 40)));
    SaveJpeg("header_only.jpg", Header);
  }

  // A progressive file followed by many more scans with no data of their own: each costs the
  // decoder a pass over the whole coefficient image, so it must not take them all.
  Bytes Prog = Jpeg(64, 64, 1, JpegColour::Gray, [](auto& C) { C.Progressive = true; });
  if (!Prog.empty()) {
    // A complete scan header for one component, covering coefficient 0 alone, with length 8 = 2 +
    // 1 + 2 + 3. At 10 bytes each, 300 of them add only 3000 bytes to the file.
    const Bytes DcScan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
    // EOI has to come off first, or the added scans would lie after the end of the image. It is
    // put back after the loop.
    Bytes Many(Prog.begin(), Prog.end() - 2);  // without EOI
    for (int I = 0; I < 300; ++I) Many.insert(Many.end(), DcScan.begin(), DcScan.end());
    Many.push_back(0xFF);
    Many.push_back(0xD9);
    SaveJpeg("prog_300_empty_scans.jpg", Many);
  }
}

// --- PNG ---------------------------------------------------------------------------------------
struct PngImage {
  unsigned W, H;
  int ColourType, Depth;
  bool Interlaced, Trns;
};

// libpng hands over the file in pieces, so each call appends. The pointer is the Out vector given
// to png_set_write_fn.
void AppendPng(png_structp Png, png_bytep Data, size_t N) {
  Bytes* Out = static_cast<Bytes*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Data, Data + N);
}
// Passed instead of null, because libpng would then use its own flush, which treats the same
// pointer as a FILE.
void NoFlush(png_structp) {}

// libpng's writer over plain data (nothing with a destructor lives across its longjmp); false
// when it refuses the image.
bool WritePng(const PngImage* I, png_bytep* Rows, const png_color* Palette, int Colours,
              Bytes* Out) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  // An error in any libpng call below returns here with a nonzero value. Png and Info are not
  // changed between this point and such a jump, so they are still valid to destroy. Out may then
  // hold part of a file, which the caller has to discard.
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, Out, AppendPng, NoFlush);
  png_set_IHDR(Png, Info, I->W, I->H, I->Depth, I->ColourType,
               I->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (I->ColourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(Png, Info, Palette, Colours);
  if (I->Trns) {
    // Two alphas cover the first two entries, which exist even at depth 1; later entries stay
    // opaque.
    static const png_byte Alphas[] = {0, 128};
    // The fields are index, red, green, blue and grey. The value 1 fits every sample depth, 1-bit
    // grey included.
    png_color_16 Colour = {0, 1, 1, 1, 1};
    if (I->ColourType == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(Png, Info, Alphas, 2, nullptr);
    else png_set_tRNS(Png, Info, nullptr, 0, &Colour);
  }
  png_write_info(Png, Info);
  // Takes full rows for interlaced images too, as libpng makes the Adam7 passes itself.
  png_write_image(Png, Rows);
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

Bytes Png(unsigned W, unsigned H, int ColourType, int Depth, bool Interlaced, bool Trns) {
  const int Channels = ColourType == PNG_COLOR_TYPE_RGB          ? 3
                       : ColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  // Rounds bits up to whole bytes: nine 1-bit pixels need 2 bytes, and five 16-bit RGB pixels need
  // 30.
  const size_t RowBytes = (size_t(W) * Channels * Depth + 7) / 8;
  // All rows are allocated up front and never resized, so the addresses kept in Pointers stay
  // valid until WritePng returns.
  std::vector<Bytes> Rows(H, Bytes(RowBytes));
  std::vector<png_bytep> Pointers;
  for (unsigned Y = 0; Y < H; ++Y) {
    // X is the byte's position in the row, not the pixel's. For palettes, the mask 0x33 then
    // limits both 4-bit indices in a byte to 0 to 3, and 0x03 does so for one 8-bit index; at
    // depths 1 and 2 no index can exceed the palette.
    for (size_t I = 0; I < RowBytes; ++I) Rows[Y][I] = Sample(unsigned(I), Y, 0);
    // Palette indices stay within the 4 entries below at every depth (2 entries at depth 1).
    if (ColourType == PNG_COLOR_TYPE_PALETTE && Depth >= 4)
      for (auto& B : Rows[Y]) B &= Depth == 4 ? 0x33 : 0x03;
    Pointers.push_back(Rows[Y].data());
  }
  const png_color Palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}};
  const int Colours = Depth == 1 ? 2 : 4;
  PngImage Image = {W, H, ColourType, Depth, Interlaced, Trns};
  Bytes Out;
  // Clearing removes whatever was written before a refusal, so the result is either a whole file
  // or empty.
  if (!WritePng(&Image, Pointers.data(), Palette, Colours, &Out)) Out.clear();
  return Out;
}

void PutBe32(Bytes& B, uint32_t V) {
  // S must be signed, since the loop ends when it falls from 0 to -8.
  for (int S = 24; S >= 0; S -= 8) B.push_back(static_cast<unsigned char>(V >> S));
}

Bytes PngChunk(const char* Type, const Bytes& Data) {
  Bytes B;
  PutBe32(B, uint32_t(Data.size()));
  B.insert(B.end(), Type, Type + 4);
  B.insert(B.end(), Data.begin(), Data.end());
  // The CRC runs over the type and then the data, leaving out the length field, which in turn
  // counts the data alone.
  uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Type), 4);
  Crc = crc32(Crc, Data.data(), uInt(Data.size()));
  PutBe32(B, uint32_t(Crc));
  return B;
}

void MakePng() {
  struct Kind {
    const char* Name;
    int ColourType;
    std::vector<int> Depths;
  };
  // Lists each colour type with the depths PNG allows for it, 15 pairs in all.
  const Kind Kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                        {"rgb", PNG_COLOR_TYPE_RGB, {8, 16}},
                        {"palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                        {"greyalpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
  for (const Kind& K : Kinds)
    for (int Depth : K.Depths) {
      const std::string Base = std::string(K.Name) + std::to_string(Depth);
      Save("png", Base + "_5x3.png", Png(5, 3, K.ColourType, Depth, false, false));
      Save("png", Base + "_adam7_9x9.png", Png(9, 9, K.ColourType, Depth, true, false));
      // PNG forbids tRNS where the image has an alpha channel, so those two types go without that
      // variant.
      if (!(K.ColourType & PNG_COLOR_MASK_ALPHA))
        Save("png", Base + "_trns_4x4.png", Png(4, 4, K.ColourType, Depth, false, true));
    }
  Save("png", "rgb8_1x1.png", Png(1, 1, PNG_COLOR_TYPE_RGB, 8, false, false));
  Save("png", "exif_orientation8_5x3.png",
       WithExifChunk(Png(5, 3, PNG_COLOR_TYPE_RGB, 8, false, false), ExifBlock(8, true)));

  // Files cut or broken after a valid start, and a header beyond the buffer bound.
  const Bytes Good = Png(16, 16, PNG_COLOR_TYPE_RGB, 8, false, false);
  Save("png", "truncated_idat.png", Bytes(Good.begin(), Good.begin() + long(Good.size() * 2 / 3)));
  Save("png", "header_only.png", Bytes(Good.begin(), Good.begin() + 33));
  Bytes BadCrc = Good;
  BadCrc[Good.size() - 13] ^= 1;  // the last byte of IDAT's CRC (IEND takes the last 12)
  Save("png", "bad_idat_crc.png", BadCrc);
  Bytes Ihdr;
  PutBe32(Ihdr, 65535);
  PutBe32(Ihdr, 65535);
  // Depth 8 and colour type 6, which is RGBA, then zeros for compression, filter and interlace.
  // Decoded, the image would take 65535 * 65535 * 4 bytes, about 17 billion, while the IDAT
  // attached holds 16x16 RGB.
  Ihdr.insert(Ihdr.end(), {8, 6, 0, 0, 0});
  Bytes Huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes& C : {PngChunk("IHDR", Ihdr), Bytes(Good.begin() + 33, Good.end())})
    Huge.insert(Huge.end(), C.begin(), C.end());
  Save("png", "huge_65535x65535.png", Huge);

  // An APNG: acTL and fcTL before the default image, a second frame (fcTL, fdAT) after it.
  Bytes Fctl;
  // Sequence number 0, size 16x16 and offset 0, 0. The next line adds a delay of 1/10 second and
  // zero dispose and blend modes, making 26 bytes.
  for (uint32_t V : {0u, 16u, 16u, 0u, 0u}) PutBe32(Fctl, V);
  Fctl.insert(Fctl.end(), {0, 1, 0, 10, 0, 0});
  Bytes Actl;
  // Two frames, then a play count of 0, which means looping without end.
  PutBe32(Actl, 2);
  PutBe32(Actl, 0);
  Bytes Apng(Good.begin(), Good.begin() + 33);
  for (const Bytes& C : {PngChunk("acTL", Actl), PngChunk("fcTL", Fctl)})
    Apng.insert(Apng.end(), C.begin(), C.end());
  Apng.insert(Apng.end(), Good.begin() + 33, Good.end() - 12);
  // fcTL and fdAT share one sequence: the first fcTL took 0, this one becomes 1 and the fdAT takes
  // 2. Only the low byte needs changing.
  Fctl[3] = 1;
  Bytes Fdat;
  PutBe32(Fdat, 2);
  // Skips the 33 bytes before IDAT and its length and type, 41 in all, and stops ahead of its CRC
  // and IEND, 4 + 12. An fdAT is the same compressed data behind a sequence number.
  Fdat.insert(Fdat.end(), Good.begin() + 41, Good.end() - 16);  // IDAT's data
  for (const Bytes& C : {PngChunk("fcTL", Fctl), PngChunk("fdAT", Fdat), PngChunk("IEND", {})})
    Apng.insert(Apng.end(), C.begin(), C.end());
  Save("png", "apng_two_frames.png", Apng);
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage returns 2, while a failed write exits with 1 from Save.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  OutDir = argv[1];
  // Creates one level only, so the parent of OUTDIR must exist. It has to come before the Make
  // calls, because Save creates just the folder below it.
  mkdir(OutDir.c_str(), 0755);
  MakeTga();
  MakeBmp();
  MakeJpeg();
  MakePng();
  // Takes Save as a callback, so files written through it land under the same OutDir and are part
  // of the total printed next.
  MakeFormatSeeds(Save);
  std::printf("make_seeds: %d files in %s\n", Written, OutDir.c_str());
  return 0;
}
