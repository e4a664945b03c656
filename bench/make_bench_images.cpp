// make_bench_images.cpp - paints the loading benchmark's pictures at every size and writes them as
// JPEG (baseline and progressive, 4:2:0 and 4:4:4), TGA (raw and run-length, 24 and 32 bit;
// colour-mapped with 24 and 32-bit entries) and BMP (24 bit; 8-bit palette, plain and RLE8), with
// a manifest. Usage: make_bench_images DIR SIZE...
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestImages.h"

namespace {

// One picture, top row first, R, G, B, A per pixel. It mixes what real textures hold: flat
// areas (runs for the TGA encoder), smooth gradients, hard edges and fine grain (work for the
// JPEG coder), so that neither format sees a best or a worst case.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
};

uint32_t Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

double Lattice(int x, int y) { return (Hash(uint32_t(x), uint32_t(y)) & 0xFFFF) / 65535.0; }

double Noise(double x, double y) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double u = x - fx, v = y - fy;
  u = u * u * (3 - 2 * u);
  v = v * v * (3 - 2 * v);
  double a = Lattice(ix, iy), b = Lattice(ix + 1, iy);
  double c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
  return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

uint8_t Byte(double v) { return uint8_t(std::lround(std::min(255.0, std::max(0.0, v)))); }

// Coordinates are relative (0..1), so every size shows the same picture at its own resolution.
Picture Paint(int width, int height) {
  Picture p;
  p.Width = width;
  p.Height = height;
  p.Rgba.resize(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    double v = (y + 0.5) / height;
    for (int x = 0; x < width; ++x) {
      double u = (x + 0.5) / width;
      double r, g, b;
      bool flat = false;
      if (v < 0.45) {  // sky: a vertical gradient with soft clouds
        double cloud = Noise(u * 6, v * 12) * 0.6 + Noise(u * 13, v * 26) * 0.4;
        double c = std::max(0.0, cloud - 0.55) * 2.2;
        r = 70 + 110 * v + 185 * c;
        g = 120 + 90 * v + 135 * c;
        b = 210 + 20 * v + 45 * c;
        double du = u - 0.72, dv = v - 0.18;  // the sun: a flat disc
        if (du * du + dv * dv < 0.006) r = 255, g = 236, b = 170, flat = true;
      } else if (v < 0.6) {  // hills: an edge against the sky and a grainy surface
        double ridge = 0.45 + 0.1 * Noise(u * 8, 3.0);
        if (v < ridge) {
          r = 150 + 60 * v, g = 175 + 40 * v, b = 220;
        } else {
          double grain = Noise(u * width / 8.0, v * height / 8.0);
          r = 60 + 50 * grain, g = 95 + 60 * grain, b = 50 + 30 * grain;
        }
      } else {  // floor: flat tiles in two colours, a thin grout and a light fall-off
        int tx = int(u * 16), ty = int((v - 0.6) * 24);
        bool dark = ((tx + ty) & 1) != 0;
        double fu = u * 16 - tx, fv = (v - 0.6) * 24 - ty;
        bool grout = fu < 0.04 || fv < 0.06;
        double shade = 1.0 - 0.35 * (v - 0.6) / 0.4;
        if (grout) {
          r = g = b = 40;
          flat = true;
        } else if (dark) {
          r = 110 * shade, g = 60 * shade, b = 40 * shade;
        } else {
          r = 225, g = 215, b = 190;  // untouched by shading and grain: long runs
          flat = true;
        }
      }
      if (!flat) {  // detail at every scale, and sensor-like grain at the pixel level
        double detail = Noise(u * 64, v * 64) * 0.5 + Noise(u * 256, v * 256) * 0.5 - 0.5;
        double grain = double(Hash(uint32_t(x), uint32_t(y)) % 9) - 4.0;
        r += 24 * detail + grain, g += 24 * detail + grain, b += 24 * detail + grain;
      }
      uint8_t* px = &p.Rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      px[0] = Byte(r);
      px[1] = Byte(g);
      px[2] = Byte(b);
      px[3] = Byte(255 * (0.25 + 0.75 * u));  // an alpha ramp for the 32-bit TGA files
    }
  }
  return p;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteJpeg(const std::string& path, const Picture& p, bool progressive, bool subsample) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(p.Width) * size_t(p.Height) * 3);
  for (size_t i = 0; i < size_t(p.Width) * size_t(p.Height); ++i)
    rgb.insert(rgb.end(), &p.Rgba[i * 4], &p.Rgba[i * 4 + 3]);
  JpegRequest request;
  request.Width = p.Width;
  request.Height = p.Height;
  request.Quality = 90;
  int factor = subsample ? 2 : 1;
  request.Sampling = {{factor, factor}, {1, 1}, {1, 1}};
  request.Progressive = progressive;
  return WriteImageFile(path, EncodeJpeg(request, rgb.data()));
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A pixel as the file stores it (blue, green, red, alpha in that byte order), rows bottom first
// (the TGA and BMP default).
uint32_t StoredPixel(const Picture& p, int storedRow, int x, int bpp) {
  const uint8_t* px = &p.Rgba[(size_t(p.Height - 1 - storedRow) * size_t(p.Width) + size_t(x)) * 4];
  uint32_t v = uint32_t(px[2]) | uint32_t(px[1]) << 8 | uint32_t(px[0]) << 16;
  return bpp == 4 ? v | uint32_t(px[3]) << 24 : v;
}

void PutPixel(std::vector<uint8_t>& out, uint32_t v, int bpp) {
  for (int k = 0; k < bpp; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

std::vector<uint8_t> Tga(const Picture& p, int bpp, bool rle) {
  std::vector<uint8_t> out = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(out, uint32_t(p.Width));
  Put16(out, uint32_t(p.Height));
  out.push_back(uint8_t(bpp * 8));
  out.push_back(bpp == 4 ? 8 : 0);
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(p.Width) * size_t(p.Height));
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) pixels.push_back(StoredPixel(p, y, x, bpp));
  out.reserve(18 + pixels.size() * size_t(bpp) * (rle ? 2 : 1));
  if (!rle) {
    for (uint32_t px : pixels) PutPixel(out, px, bpp);
    return out;
  }
  // Packets run across rows; a run packet wherever two or more pixels repeat.
  size_t i = 0, n = pixels.size();
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && pixels[i + run] == pixels[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(127 + run));
      PutPixel(out, pixels[i], bpp);
      i += run;
      continue;
    }
    size_t raw = 1;
    while (i + raw < n && raw < 128 && !(i + raw + 1 < n && pixels[i + raw] == pixels[i + raw + 1]))
      ++raw;
    out.push_back(uint8_t(raw - 1));
    for (size_t k = 0; k < raw; ++k) PutPixel(out, pixels[i + k], bpp);
    i += raw;
  }
  return out;
}

std::vector<uint8_t> Bmp(const Picture& p) {
  uint32_t stride = (uint32_t(p.Width) * 3 + 3) & ~3u;
  uint32_t image = stride * uint32_t(p.Height);
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, 54 + image);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, uint32_t(p.Width));
  Put32(out, uint32_t(p.Height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, image);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) PutPixel(out, StoredPixel(p, y, x, 3), 3);
    for (uint32_t pad = uint32_t(p.Width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

// The palette kinds: each pixel's colour cut to 3-3-2 bits, an index into a table of those 256
// colours (the alpha of 32-bit entries a ramp over the indices).
uint8_t IndexOf(const Picture& p, int storedRow, int x) {
  const uint8_t* px = &p.Rgba[(size_t(p.Height - 1 - storedRow) * size_t(p.Width) + size_t(x)) * 4];
  return uint8_t((px[0] >> 5) << 5 | (px[1] >> 5) << 2 | px[2] >> 6);
}

// Entry i as stored: blue, green, red (, alpha).
void PutEntry(std::vector<uint8_t>& out, unsigned i, int bytes) {
  out.push_back(uint8_t((i & 3) * 255 / 3));
  out.push_back(uint8_t((i >> 2 & 7) * 255 / 7));
  out.push_back(uint8_t((i >> 5) * 255 / 7));
  if (bytes == 4) out.push_back(uint8_t(i));
}

// A colour-mapped TGA (type 1): 256 entries of EntryBytes, 8-bit indices, rows bottom first.
std::vector<uint8_t> MappedTga(const Picture& p, int entryBytes) {
  std::vector<uint8_t> out = {0, 1, 1, 0, 0, 0, 1, uint8_t(entryBytes * 8), 0, 0, 0, 0};
  Put16(out, uint32_t(p.Width));
  Put16(out, uint32_t(p.Height));
  out.push_back(8);
  out.push_back(0);
  for (unsigned i = 0; i < 256; ++i) PutEntry(out, i, entryBytes);
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) out.push_back(IndexOf(p, y, x));
  return out;
}

// One row of indices as RLE8: a run wherever two or more repeat, absolute stretches of three
// or more between (padded to 16 bits), single pixels as runs of 1; an end of line after it.
void PutRle8Row(std::vector<uint8_t>& out, const std::vector<uint8_t>& row) {
  size_t i = 0, n = row.size();
  auto runAt = [&](size_t k) {
    size_t r = 1;
    while (k + r < n && r < 255 && row[k + r] == row[k]) ++r;
    return r;
  };
  while (i < n) {
    size_t r = runAt(i);
    if (r >= 2) {
      out.push_back(uint8_t(r));
      out.push_back(row[i]);
      i += r;
      continue;
    }
    size_t end = i + 1;
    while (end < n && end - i < 255 && runAt(end) < 2) ++end;
    if (end - i >= 3) {
      out.push_back(0);
      out.push_back(uint8_t(end - i));
      out.insert(out.end(), row.begin() + long(i), row.begin() + long(end));
      if ((end - i) & 1) out.push_back(0);
    } else {
      for (size_t k = i; k < end; ++k) out.push_back(1), out.push_back(row[k]);
    }
    i = end;
  }
  out.push_back(0);
  out.push_back(0);
}

// An 8-bit palette BMP (40-byte header, 256 entries), its rows plain or as RLE8.
std::vector<uint8_t> PaletteBmp(const Picture& p, bool rle) {
  std::vector<uint8_t> rows;
  const uint32_t stride = (uint32_t(p.Width) + 3) & ~3u;
  std::vector<uint8_t> row(size_t(p.Width));
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) row[size_t(x)] = IndexOf(p, y, x);
    if (rle) {
      PutRle8Row(rows, row);
    } else {
      rows.insert(rows.end(), row.begin(), row.end());
      rows.resize(rows.size() + (stride - uint32_t(p.Width)), 0);
    }
  }
  if (rle) rows.push_back(0), rows.push_back(1);
  const uint32_t offBits = 54 + 1024;
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, offBits + uint32_t(rows.size()));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, uint32_t(p.Width));
  Put32(out, uint32_t(p.Height));
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, rle ? 1 : 0);
  Put32(out, uint32_t(rows.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 256);
  Put32(out, 0);
  for (unsigned i = 0; i < 256; ++i) PutEntry(out, i, 4);
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_bench_images DIR SIZE... (SIZE: a side, or WIDTHxHEIGHT)\n");
    return 2;
  }
  std::string dir = argv[1];
  std::string manifest;
  for (int a = 2; a < argc; ++a) {
    int width = 0, height = 0;
    char rest = 0;
    int fields = std::sscanf(argv[a], "%dx%d%c", &width, &height, &rest);
    if (fields == 1) height = width;
    if ((fields != 1 && fields != 2) || width < 8 || width > 16384 || height < 8 ||
        height > 16384) {
      std::fprintf(stderr, "make_bench_images: bad size %s\n", argv[a]);
      return 2;
    }
    Picture p = Paint(width, height);
    // The manifest's size: the side of a square, else WIDTHxHEIGHT.
    std::string s = width == height ? std::to_string(width)
                                    : std::to_string(width) + "x" + std::to_string(height);
    struct Jpeg {
      const char* Variant;
      bool Progressive, Subsample;
    } jpegs[] = {{"baseline-420", false, true},
                 {"baseline-444", false, false},
                 {"progressive-420", true, true},
                 {"progressive-444", true, false}};
    bool ok = true;
    for (const Jpeg& j : jpegs) {
      std::string name = std::string(j.Variant) + "-" + s + ".jpg";
      ok = ok && WriteJpeg(dir + "/" + name, p, j.Progressive, j.Subsample);
      manifest += name + "\tJPEG\t" + j.Variant + "\t" + s + "\n";
    }
    struct TgaKind {
      const char* Variant;
      int Bpp;
      bool Rle;
    } tgas[] = {
        {"raw-24", 3, false}, {"raw-32", 4, false}, {"rle-24", 3, true}, {"rle-32", 4, true}};
    for (const TgaKind& t : tgas) {
      std::string name = std::string(t.Variant) + "-" + s + ".tga";
      ok = ok && WriteFile(dir + "/" + name, Tga(p, t.Bpp, t.Rle));
      manifest += name + "\tTGA\t" + t.Variant + "\t" + s + "\n";
    }
    for (int entryBytes : {3, 4}) {
      std::string variant = entryBytes == 3 ? "mapped-24" : "mapped-32";
      std::string name = variant + "-" + s + ".tga";
      ok = ok && WriteFile(dir + "/" + name, MappedTga(p, entryBytes));
      manifest += name + "\tTGA\t" + variant + "\t" + s + "\n";
    }
    std::string bmp = "rgb-24-" + s + ".bmp";
    ok = ok && WriteFile(dir + "/" + bmp, Bmp(p));
    manifest += bmp + "\tBMP\trgb-24\t" + s + "\n";
    for (bool rle : {false, true}) {
      std::string variant = rle ? "pal-rle8" : "pal-8";
      std::string name = variant + "-" + s + ".bmp";
      ok = ok && WriteFile(dir + "/" + name, PaletteBmp(p, rle));
      manifest += name + "\tBMP\t" + variant + "\t" + s + "\n";
    }
    if (!ok) {
      std::fprintf(stderr, "make_bench_images: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  std::vector<uint8_t> bytes(manifest.begin(), manifest.end());
  if (!WriteFile(dir + "/images.tsv", bytes)) {
    std::fprintf(stderr, "make_bench_images: cannot write %s/images.tsv\n", dir.c_str());
    return 1;
  }
  return 0;
}
