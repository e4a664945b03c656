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

#include "FormatSeeds.h"
#include "TestImages.h"
#include <png.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;
std::string OutDir;
int Written = 0;

void Save(const std::string& kind, const std::string& name, const Bytes& b) {
  std::string dir = OutDir + "/" + kind;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  ++Written;
}

void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A picture with gradients and some detail, so every coder has something to code.
unsigned char Sample(unsigned x, unsigned y, unsigned c) {
  return static_cast<unsigned char>((x * 37 + y * 11 + c * 85 + ((x ^ y) & 5) * 20) & 0xFF);
}

// --- TGA ---------------------------------------------------------------------------------------
Bytes TgaHeader(unsigned idLen, unsigned cmapType, unsigned type, unsigned w, unsigned h,
                unsigned depth, unsigned desc) {
  Bytes b = {static_cast<unsigned char>(idLen), static_cast<unsigned char>(cmapType),
             static_cast<unsigned char>(type)};
  Put16(b, 0);  // first colour map entry
  Put16(b, cmapType ? 256 : 0);
  b.push_back(cmapType ? 24 : 0);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(static_cast<unsigned char>(depth));
  b.push_back(static_cast<unsigned char>(desc));
  return b;
}

// A colour-mapped header: Length entries of EntryBits starting at index First; 8-bit indices.
Bytes TgaMapHeader(unsigned type, unsigned w, unsigned h, unsigned first, unsigned length,
                   unsigned entryBits, unsigned desc) {
  Bytes b = {0, 1, static_cast<unsigned char>(type)};
  Put16(b, first);
  Put16(b, length);
  b.push_back(static_cast<unsigned char>(entryBits));
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(8);
  b.push_back(static_cast<unsigned char>(desc));
  return b;
}

Bytes TgaPixels(unsigned w, unsigned h, unsigned bpp) {
  Bytes p;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      for (unsigned c = 0; c < bpp; ++c) p.push_back(Sample(x, y, c));
  return p;
}

// Run-length packets: runs of 3 equal pixels, then raw stretches; packets cross row ends.
Bytes TgaRle(unsigned w, unsigned h, unsigned bpp) {
  Bytes out;
  unsigned total = w * h, k = 0, turn = 0;
  while (k < total) {
    unsigned n = std::min<unsigned>(total - k, (turn % 3 == 0) ? 5 : 3);
    if (turn++ % 2 == 0) {
      out.push_back(static_cast<unsigned char>(0x80 + n - 1));
      for (unsigned c = 0; c < bpp; ++c) out.push_back(Sample(k, turn, c));
    } else {
      out.push_back(static_cast<unsigned char>(n - 1));
      for (unsigned i = 0; i < n; ++i)
        for (unsigned c = 0; c < bpp; ++c) out.push_back(Sample(k + i, turn, c));
    }
    k += n;
  }
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void MakeTga() {
  Save("tga", "t2_24_4x3.tga", Cat(TgaHeader(0, 0, 2, 4, 3, 24, 0), TgaPixels(4, 3, 3)));
  Save("tga", "t2_24_5x3.tga", Cat(TgaHeader(0, 0, 2, 5, 3, 24, 0), TgaPixels(5, 3, 3)));
  Save("tga", "t2_32_5x2.tga", Cat(TgaHeader(0, 0, 2, 5, 2, 32, 8), TgaPixels(5, 2, 4)));
  Save("tga", "t10_24_7x5.tga", Cat(TgaHeader(0, 0, 10, 7, 5, 24, 0), TgaRle(7, 5, 3)));
  Save("tga", "t10_32_6x4.tga", Cat(TgaHeader(0, 0, 10, 6, 4, 32, 8), TgaRle(6, 4, 4)));
  Bytes footer = {0, 0, 0, 0, 0, 0, 0, 0};
  const char sig[] = "TRUEVISION-XFILE.";
  footer.insert(footer.end(), sig, sig + sizeof sig);
  Save("tga", "t2_24_footer.tga",
       Cat(Cat(TgaHeader(0, 0, 2, 3, 3, 24, 0), TgaPixels(3, 3, 3)), footer));
  Save("tga", "t10_24_footer.tga",
       Cat(Cat(TgaHeader(0, 0, 10, 3, 3, 24, 0), TgaRle(3, 3, 3)), footer));
  Save("tga", "t2_24_id5.tga",
       Cat(Cat(TgaHeader(5, 0, 2, 4, 2, 24, 0), Bytes{'h', 'e', 'l', 'l', 'o'}),
           TgaPixels(4, 2, 3)));
  Save("tga", "t2_24_topdown.tga", Cat(TgaHeader(0, 0, 2, 4, 4, 24, 0x20), TgaPixels(4, 4, 3)));
  Save("tga", "t2_24_righttoleft.tga", Cat(TgaHeader(0, 0, 2, 5, 3, 24, 0x10), TgaPixels(5, 3, 3)));
  Save("tga", "t10_32_id9_topright.tga",
       Cat(Cat(TgaHeader(9, 0, 10, 6, 4, 32, 0x38), Bytes(9, 'i')), TgaRle(6, 4, 4)));
  Save("tga", "t2_24_0x4.tga", TgaHeader(0, 0, 2, 0, 4, 24, 0));
  Save("tga", "t10_32_0x0.tga", TgaHeader(0, 0, 10, 0, 0, 32, 0));
  Save("tga", "t1_colormapped.tga",
       Cat(Cat(TgaHeader(0, 1, 1, 4, 4, 8, 0), Bytes(256 * 3, 0x40)), Bytes(16, 7)));
  Save("tga", "t3_gray.tga", Cat(TgaHeader(0, 0, 3, 4, 4, 8, 0), Bytes(16, 0x80)));
  Save("tga", "t2_16bit.tga", Cat(TgaHeader(0, 0, 2, 4, 4, 16, 0), Bytes(32, 0x11)));
  Save("tga", "t2_cmap1.tga", Cat(TgaHeader(0, 1, 2, 4, 4, 24, 0), TgaPixels(4, 4, 3)));
  Bytes rle = TgaRle(8, 8, 3);
  rle.resize(rle.size() / 2);
  Save("tga", "t10_24_short_stream.tga", Cat(TgaHeader(0, 0, 10, 8, 8, 24, 0), rle));
  Bytes px = TgaPixels(8, 8, 4);
  px.resize(px.size() - 9);
  Save("tga", "t2_32_truncated.tga", Cat(TgaHeader(0, 0, 2, 8, 8, 32, 0), px));
  Save("tga", "t10_24_run_past_end.tga",
       Cat(TgaHeader(0, 0, 10, 3, 2, 24, 0), Bytes{0x87, 1, 2, 3}));
  // Colour-mapped (map entries of 15, 16, 24, 32 bits, a first entry index), grey and grey +
  // alpha, 15/16-bit true colour; raw and run-length, from other corners.
  Save("tga", "t1_map32_first4_5x3.tga",
       Cat(Cat(TgaMapHeader(1, 5, 3, 4, 12, 32, 0), TgaPixels(12, 1, 4)), TgaPixels(5, 3, 1)));
  Save("tga", "t1_map16_alpha_topright_4x4.tga",
       Cat(Cat(TgaMapHeader(1, 4, 4, 0, 20, 16, 0x31), TgaPixels(20, 1, 2)), TgaPixels(4, 4, 1)));
  Save("tga", "t9_map24_rle_7x5.tga",
       Cat(Cat(TgaMapHeader(9, 7, 5, 0, 256, 24, 0), TgaPixels(256, 1, 3)), TgaRle(7, 5, 1)));
  Save("tga", "t9_map15_rle_topleft_6x4.tga",
       Cat(Cat(TgaMapHeader(9, 6, 4, 2, 30, 15, 0x20), TgaPixels(30, 1, 2)), TgaRle(6, 4, 1)));
  Save("tga", "t11_gray_rle_7x5.tga", Cat(TgaHeader(0, 0, 11, 7, 5, 8, 0), TgaRle(7, 5, 1)));
  Save("tga", "t3_gray16_alpha_5x3.tga", Cat(TgaHeader(0, 0, 3, 5, 3, 16, 8), TgaPixels(5, 3, 2)));
  Save("tga", "t11_gray16_rle_6x4.tga", Cat(TgaHeader(0, 0, 11, 6, 4, 16, 0x18), TgaRle(6, 4, 2)));
  Save("tga", "t2_15bit_5x3.tga", Cat(TgaHeader(0, 0, 2, 5, 3, 15, 0), TgaPixels(5, 3, 2)));
  Save("tga", "t10_16bit_alpha_rle_7x5.tga",
       Cat(TgaHeader(0, 0, 10, 7, 5, 16, 1), TgaRle(7, 5, 2)));
  Save("tga", "t1_map24_short_map.tga", Cat(TgaMapHeader(1, 4, 4, 0, 256, 24, 0), Bytes(100, 7)));
}

// --- BMP ---------------------------------------------------------------------------------------
Bytes Bmp(int w, int h, unsigned bits, uint32_t compression, uint32_t sizeImage, uint32_t clrUsed,
          size_t pixelBytes) {
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<uint32_t>(54 + clrUsed * 4 + pixelBytes));
  Put32(b, 0);
  Put32(b, 54 + clrUsed * 4);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, sizeImage);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, clrUsed);
  Put32(b, 0);
  for (uint32_t i = 0; i < clrUsed; ++i) Put32(b, i * 0x010101u);
  unsigned aw = static_cast<unsigned>(w < 0 ? -w : w), ah = static_cast<unsigned>(h < 0 ? -h : h);
  size_t stride = (aw * bits / 8 + 3) & ~size_t(3);
  for (size_t i = 0; i < pixelBytes; ++i) {
    unsigned y = stride ? static_cast<unsigned>(i / stride) : 0;
    unsigned x = stride ? static_cast<unsigned>(i % stride) : 0;
    b.push_back(y < ah ? Sample(x, y, 1) : 0);
  }
  return b;
}

// The same bitmap with a longer information header (biSize) and Gap bytes before the pixels,
// bfOffBits pointing past both, as later writers make them.
Bytes WithLongerHeader(Bytes b, uint32_t biSize, size_t Gap, size_t PixelBytes) {
  const size_t pixelsAt = b.size() - PixelBytes;
  b.insert(b.begin() + static_cast<long>(pixelsAt), Gap, 0x5A);
  b.insert(b.begin() + 54, biSize - 40, 0xA5);
  const uint32_t offBits = static_cast<uint32_t>(pixelsAt + (biSize - 40) + Gap);
  for (int i = 0; i < 4; ++i) {
    b[size_t(10 + i)] = static_cast<unsigned char>(offBits >> (8 * i));
    b[size_t(14 + i)] = static_cast<unsigned char>(biSize >> (8 * i));
  }
  return b;
}

// Bit fields after a 40-byte header (bfOffBits moved past them), or in place of a longer
// header's first masks.
Bytes WithMasks(Bytes b, const std::vector<uint32_t>& masks, bool inHeader) {
  Bytes m;
  for (uint32_t v : masks) Put32(m, v);
  if (inHeader) {
    std::copy(m.begin(), m.end(), b.begin() + 54);
    return b;
  }
  b.insert(b.begin() + 54, m.begin(), m.end());
  const uint32_t offBits =
      (b[10] | b[11] << 8 | b[12] << 16 | uint32_t(b[13]) << 24) + uint32_t(m.size());
  for (int i = 0; i < 4; ++i) b[size_t(10 + i)] = static_cast<unsigned char>(offBits >> (8 * i));
  return b;
}

// The 12-byte core header, 2^bits 3-byte palette entries, PixelBytes of rows.
Bytes CoreBmp(unsigned w, unsigned h, unsigned bits, size_t pixelBytes) {
  const uint32_t table = bits <= 8 ? (1u << bits) * 3 : 0;
  Bytes b = {'B', 'M'};
  Put32(b, static_cast<uint32_t>(26 + table + pixelBytes));
  Put32(b, 0);
  Put32(b, 26 + table);
  Put32(b, 12);
  Put16(b, w);
  Put16(b, h);
  Put16(b, 1);
  Put16(b, bits);
  for (uint32_t i = 0; i < table; ++i) b.push_back(static_cast<unsigned char>(i * 7));
  for (size_t i = 0; i < pixelBytes; ++i) b.push_back(Sample(unsigned(i), 1, 2));
  return b;
}

// RLE8 (bits 8) or RLE4 (bits 4) data: per row a run, an absolute stretch of 3 and a run to the
// end; a delta over one row; the end of bitmap.
Bytes RleStream(unsigned w, unsigned h, unsigned bits) {
  Bytes s;
  for (unsigned y = 0; y < h; ++y) {
    if (y == 1) {
      s.insert(s.end(), {0, 2, 1, 1});  // delta: one right, one up
      continue;
    }
    s.insert(s.end(), {2, static_cast<unsigned char>(y * 0x11 + 1)});
    if (bits == 8) s.insert(s.end(), {0, 3, 5, 6, 7, 0});
    else s.insert(s.end(), {0, 3, 0x56, 0x70});
    s.insert(s.end(), {static_cast<unsigned char>(w > 5 ? w - 5 : 1), 0x23, 0, 0});
  }
  s.insert(s.end(), {0, 1});
  return s;
}

void MakeBmp() {
  // Palettes of 1, 4 and 8 bits (biClrUsed 0 meaning 2^bits), top-down rows; RLE8 and RLE4;
  // 16-bit 5-5-5 and bit fields; 32-bit alpha in a V5 header and BI_ALPHABITFIELDS; the core
  // header. (Bmp writes biClrUsed grey entries.)
  Save("bmp", "b1_9x3_clrused2.bmp", Bmp(9, 3, 1, 0, 12, 2, 12));
  Save("bmp", "b4_5x-3_topdown.bmp", Bmp(5, -3, 4, 0, 12, 16, 12));
  Save("bmp", "b8_6x4_clrused0.bmp", Cat(Bmp(6, 4, 8, 0, 0, 0, 0), TgaPixels(8, 4, 1)));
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
  Save("bmp", "b8_rle8.bmp", Bmp(4, 4, 8, 1, 10, 2, 10));
  Save("bmp", "b24_huge_dims.bmp", Bmp(70000, 3, 24, 0, 0, 0, 64));
  Bytes trunc = Bmp(8, 8, 24, 0, 192, 0, 192);
  trunc.resize(trunc.size() - 20);
  Save("bmp", "b24_8x8_truncated.bmp", trunc);
  Bytes header = Bmp(2, 2, 24, 0, 16, 0, 16);
  header.resize(40);
  Save("bmp", "b_header_cut.bmp", header);
}

// --- JPEG --------------------------------------------------------------------------------------
// Compresses a w x h picture of `components` channels in `space` at quality 85; Tune adjusts the
// request. Returns an empty vector when this libjpeg cannot write such a file.
Bytes Jpeg(unsigned w, unsigned h, int components, JpegColour space,
           const std::function<void(JpegRequest&)>& Tune) {
  Bytes pixels;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c) pixels.push_back(Sample(x, y, static_cast<unsigned>(c)));
  JpegRequest request;
  request.Width = static_cast<int>(w);
  request.Height = static_cast<int>(h);
  request.Components = components;
  request.Input = space;
  request.Quality = 85;
  if (Tune) Tune(request);
  return EncodeJpeg(request, pixels.data());
}

void SaveJpeg(const std::string& name, const Bytes& b) {
  if (b.empty())
    std::fprintf(stderr, "make_seeds: this libjpeg cannot write %s; skipped\n", name.c_str());
  else Save("jpeg", name, b);
}

// Luma sampled h0 x v0, both chroma components h1 x v1.
void Sampling(JpegRequest& r, int h0, int v0, int h1, int v1) {
  r.Sampling = {{h0, v0}, {h1, v1}, {h1, v1}};
}

// Offset of the first byte after the SOFn marker segment's length field (the precision byte).
size_t FindSof(const Bytes& b) {
  for (size_t i = 2; i + 4 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] >= 0xC0 && b[i + 1] <= 0xCF && b[i + 1] != 0xC4 &&
        b[i + 1] != 0xC8 && b[i + 1] != 0xCC)
      return i + 4;
  return 0;
}

void MakeJpeg() {
  SaveJpeg("base_420_16x16.jpg", Jpeg(16, 16, 3, JpegColour::Rgb, nullptr));
  SaveJpeg("base_444_17x13.jpg",
           Jpeg(17, 13, 3, JpegColour::Rgb, [](auto& c) { Sampling(c, 1, 1, 1, 1); }));
  SaveJpeg("base_422_24x8.jpg",
           Jpeg(24, 8, 3, JpegColour::Rgb, [](auto& c) { Sampling(c, 2, 1, 1, 1); }));
  SaveJpeg("base_411_33x9.jpg",
           Jpeg(33, 9, 3, JpegColour::Rgb, [](auto& c) { Sampling(c, 4, 1, 1, 1); }));
  SaveJpeg("base_odd_sampling_21x19.jpg", Jpeg(21, 19, 3, JpegColour::Rgb, [](auto& c) {
             Sampling(c, 3, 2, 1, 1);
             c.Sampling[2].first = 3;
           }));
  SaveJpeg("base_1x1.jpg", Jpeg(1, 1, 3, JpegColour::Rgb, nullptr));
  SaveJpeg("gray_15x9.jpg", Jpeg(15, 9, 1, JpegColour::Gray, nullptr));
  SaveJpeg("prog_420_32x24.jpg",
           Jpeg(32, 24, 3, JpegColour::Rgb, [](auto& c) { c.Progressive = true; }));
  SaveJpeg("prog_444_9x9.jpg", Jpeg(9, 9, 3, JpegColour::Rgb, [](auto& c) {
             Sampling(c, 1, 1, 1, 1);
             c.Progressive = true;
           }));
  SaveJpeg("prog_gray_20x20.jpg",
           Jpeg(20, 20, 1, JpegColour::Gray, [](auto& c) { c.Progressive = true; }));
  SaveJpeg("arith_base_16x16.jpg",
           Jpeg(16, 16, 3, JpegColour::Rgb, [](auto& c) { c.Arithmetic = true; }));
  SaveJpeg("arith_prog_16x16.jpg", Jpeg(16, 16, 3, JpegColour::Rgb, [](auto& c) {
             c.Progressive = true;
             c.Arithmetic = true;
           }));
  SaveJpeg("restart_every_mcu_24x24.jpg",
           Jpeg(24, 24, 3, JpegColour::Rgb, [](auto& c) { c.RestartInterval = 1; }));
  SaveJpeg("optimized_24x16.jpg",
           Jpeg(24, 16, 3, JpegColour::Rgb, [](auto& c) { c.OptimizeCoding = true; }));
  SaveJpeg("cmyk_16x8.jpg",
           Jpeg(16, 8, 4, JpegColour::Cmyk, [](auto& c) { c.Stored = JpegColour::Cmyk; }));
  SaveJpeg("ycck_16x8.jpg",
           Jpeg(16, 8, 4, JpegColour::Cmyk, [](auto& c) { c.Stored = JpegColour::Ycck; }));
  SaveJpeg("cmyk_no_adobe_16x8.jpg", Jpeg(16, 8, 4, JpegColour::Cmyk, [](auto& c) {
             c.Stored = JpegColour::Cmyk;
             c.AdobeMarker = false;
           }));
  SaveJpeg("prog_cmyk_16x16.jpg", Jpeg(16, 16, 4, JpegColour::Cmyk, [](auto& c) {
             c.Stored = JpegColour::Cmyk;
             c.Progressive = true;
           }));
  SaveJpeg("rgb_no_transform_8x8.jpg",
           Jpeg(8, 8, 3, JpegColour::Rgb, [](auto& c) { c.Stored = JpegColour::Rgb; }));
  SaveJpeg("two_components_8x8.jpg", Jpeg(8, 8, 2, JpegColour::Unknown, nullptr));

  // Markers the writers above do not emit: comments and application segments before the frame.
  Bytes base = Jpeg(16, 16, 3, JpegColour::Rgb, nullptr);
  if (!base.empty()) {
    Bytes extra = {0xFF, 0xFE, 0x00, 0x07, 'h', 'e', 'l', 'l', 'o'};
    Bytes exif = {0xFF, 0xE1, 0x00, 0x0A, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M'};
    Bytes withMarkers(base.begin(), base.begin() + 2);
    withMarkers.insert(withMarkers.end(), exif.begin(), exif.end());
    withMarkers.insert(withMarkers.end(), extra.begin(), extra.end());
    withMarkers.insert(withMarkers.end(), base.begin() + 2, base.end());
    SaveJpeg("markers_16x16.jpg", withMarkers);

    // A 12-bit frame header; an 8-bit libjpeg refuses it.
    Bytes twelve = base;
    if (size_t at = FindSof(twelve)) twelve[at] = 12;
    SaveJpeg("precision12_16x16.jpg", twelve);

    Bytes cut = base;
    cut.resize(base.size() * 2 / 3);
    SaveJpeg("truncated_entropy_16x16.jpg", cut);
    Bytes header(base.begin(), base.begin() + static_cast<long>(std::min<size_t>(base.size(), 40)));
    SaveJpeg("header_only.jpg", header);
  }

  // A progressive file followed by many more scans with no data of their own: each costs the
  // decoder a pass over the whole coefficient image, so it must not take them all.
  Bytes prog = Jpeg(64, 64, 1, JpegColour::Gray, [](auto& c) { c.Progressive = true; });
  if (!prog.empty()) {
    const Bytes dcScan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
    Bytes many(prog.begin(), prog.end() - 2);  // without EOI
    for (int i = 0; i < 300; ++i) many.insert(many.end(), dcScan.begin(), dcScan.end());
    many.push_back(0xFF);
    many.push_back(0xD9);
    SaveJpeg("prog_300_empty_scans.jpg", many);
  }
}

// --- PNG ---------------------------------------------------------------------------------------
struct PngImage {
  unsigned W, H;
  int ColourType, Depth;
  bool Interlaced, Trns;
};

void AppendPng(png_structp png, png_bytep data, size_t n) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}

// libpng's writer over plain data (nothing with a destructor lives across its longjmp); false
// when it refuses the image.
bool WritePng(const PngImage* I, png_bytep* Rows, const png_color* Palette, int Colours,
              Bytes* Out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, Out, AppendPng, NoFlush);
  png_set_IHDR(png, info, I->W, I->H, I->Depth, I->ColourType,
               I->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (I->ColourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, Palette, Colours);
  if (I->Trns) {
    static const png_byte alphas[] = {0, 128};
    png_color_16 colour = {0, 1, 1, 1, 1};
    if (I->ColourType == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alphas, 2, nullptr);
    else png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  png_write_image(png, Rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

Bytes Png(unsigned W, unsigned H, int ColourType, int Depth, bool Interlaced, bool Trns) {
  const int channels = ColourType == PNG_COLOR_TYPE_RGB          ? 3
                       : ColourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : ColourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  const size_t rowBytes = (size_t(W) * channels * Depth + 7) / 8;
  std::vector<Bytes> rows(H, Bytes(rowBytes));
  std::vector<png_bytep> pointers;
  for (unsigned y = 0; y < H; ++y) {
    for (size_t i = 0; i < rowBytes; ++i) rows[y][i] = Sample(unsigned(i), y, 0);
    // Palette indices stay within the 4 entries below at every depth (2 entries at depth 1).
    if (ColourType == PNG_COLOR_TYPE_PALETTE && Depth >= 4)
      for (auto& b : rows[y]) b &= Depth == 4 ? 0x33 : 0x03;
    pointers.push_back(rows[y].data());
  }
  const png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}};
  const int colours = Depth == 1 ? 2 : 4;
  PngImage image = {W, H, ColourType, Depth, Interlaced, Trns};
  Bytes out;
  if (!WritePng(&image, pointers.data(), palette, colours, &out)) out.clear();
  return out;
}

void PutBe32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

Bytes PngChunk(const char* Type, const Bytes& Data) {
  Bytes b;
  PutBe32(b, uint32_t(Data.size()));
  b.insert(b.end(), Type, Type + 4);
  b.insert(b.end(), Data.begin(), Data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(Type), 4);
  crc = crc32(crc, Data.data(), uInt(Data.size()));
  PutBe32(b, uint32_t(crc));
  return b;
}

void MakePng() {
  struct Kind {
    const char* Name;
    int ColourType;
    std::vector<int> Depths;
  };
  const Kind kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                        {"rgb", PNG_COLOR_TYPE_RGB, {8, 16}},
                        {"palette", PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                        {"greyalpha", PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
  for (const Kind& k : kinds)
    for (int depth : k.Depths) {
      const std::string base = std::string(k.Name) + std::to_string(depth);
      Save("png", base + "_5x3.png", Png(5, 3, k.ColourType, depth, false, false));
      Save("png", base + "_adam7_9x9.png", Png(9, 9, k.ColourType, depth, true, false));
      if (!(k.ColourType & PNG_COLOR_MASK_ALPHA))
        Save("png", base + "_trns_4x4.png", Png(4, 4, k.ColourType, depth, false, true));
    }
  Save("png", "rgb8_1x1.png", Png(1, 1, PNG_COLOR_TYPE_RGB, 8, false, false));

  // Files cut or broken after a valid start, and a header beyond the buffer bound.
  const Bytes good = Png(16, 16, PNG_COLOR_TYPE_RGB, 8, false, false);
  Save("png", "truncated_idat.png", Bytes(good.begin(), good.begin() + long(good.size() * 2 / 3)));
  Save("png", "header_only.png", Bytes(good.begin(), good.begin() + 33));
  Bytes badCrc = good;
  badCrc[good.size() - 13] ^= 1;  // the last byte of IDAT's CRC (IEND takes the last 12)
  Save("png", "bad_idat_crc.png", badCrc);
  Bytes ihdr;
  PutBe32(ihdr, 65535);
  PutBe32(ihdr, 65535);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Bytes huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes& c : {PngChunk("IHDR", ihdr), Bytes(good.begin() + 33, good.end())})
    huge.insert(huge.end(), c.begin(), c.end());
  Save("png", "huge_65535x65535.png", huge);

  // An APNG: acTL and fcTL before the default image, a second frame (fcTL, fdAT) after it.
  Bytes fctl;
  for (uint32_t v : {0u, 16u, 16u, 0u, 0u}) PutBe32(fctl, v);
  fctl.insert(fctl.end(), {0, 1, 0, 10, 0, 0});
  Bytes actl;
  PutBe32(actl, 2);
  PutBe32(actl, 0);
  Bytes apng(good.begin(), good.begin() + 33);
  for (const Bytes& c : {PngChunk("acTL", actl), PngChunk("fcTL", fctl)})
    apng.insert(apng.end(), c.begin(), c.end());
  apng.insert(apng.end(), good.begin() + 33, good.end() - 12);
  fctl[3] = 1;
  Bytes fdat;
  PutBe32(fdat, 2);
  fdat.insert(fdat.end(), good.begin() + 41, good.end() - 16);  // IDAT's data
  for (const Bytes& c : {PngChunk("fcTL", fctl), PngChunk("fdAT", fdat), PngChunk("IEND", {})})
    apng.insert(apng.end(), c.begin(), c.end());
  Save("png", "apng_two_frames.png", apng);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
    return 2;
  }
  OutDir = argv[1];
  mkdir(OutDir.c_str(), 0755);
  MakeTga();
  MakeBmp();
  MakeJpeg();
  MakePng();
  MakeFormatSeeds(Save);
  std::printf("make_seeds: %d files in %s\n", Written, OutDir.c_str());
  return 0;
}
