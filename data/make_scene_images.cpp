// make_scene_images.cpp - paints the demo's pictures from one made-up world (sky, sun, clouds,
// a mountain range, a tiled floor): Reflect.jpg, the world as a chrome ball mirrors it (a sphere
// map), ReflectCube.jpg, the same world as a cube map (a horizontal cross of six faces, for the
// demo's C key), BG.jpg, the same world seen straight ahead, and envmap.ico, the Windows programs' icon:
// the chrome ball before the background, at 16, 32, 48 and 256 pixels.
// Usage: make_scene_images DIR          all four into DIR
//        make_scene_images --icon FILE  the icon alone
//        make_scene_images --cube FILE  the cube map's cross alone
// The same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t
#include <zlib.h>

namespace {

struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec operator*(Vec a, Vec b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalize(Vec a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
Vec Mix(Vec a, Vec b, double t) { return a * (1.0 - t) + b * t; }
double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
double SmoothStep(double e0, double e1, double v) {
  double t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}

// Value noise on an integer lattice; the hash keeps the pictures the same on every run.
double Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0;
}
double Noise(double x, double y) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double u = x - fx, v = y - fy;
  u = u * u * (3.0 - 2.0 * u);
  v = v * v * (3.0 - 2.0 * v);
  double a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}
double Fbm(double x, double y, int octaves) {
  double sum = 0.0, amp = 0.5, norm = 0.0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * Noise(x, y);
    norm += amp;
    x = x * 2.03 + 17.1;
    y = y * 2.03 - 9.7;
    amp *= 0.5;
  }
  return sum / norm;
}

// The world, seen from the origin: +y up, -z straight ahead (where the background is), +z
// behind the viewer. The sun stands low behind the viewer's left shoulder, so it shines on the
// front of the objects.
const Vec SunDir = Normalize({-0.33, 0.31, 0.89});
const Vec SunColour = {1.0, 0.97, 0.88};
const Vec Zenith = {0.10, 0.27, 0.62};
const Vec HorizonSky = {0.74, 0.84, 0.95};
const Vec Haze = {0.70, 0.77, 0.86};
const Vec WarmHaze = {1.0, 0.86, 0.66};

// Towards the sun the low sky and the haze glow warm; the far side, straight ahead where the
// background is, stays cool. A surface turned to the viewer mirrors the warm side, so it stands
// out against the background instead of melting into it.
double Sunward(Vec d) {
  double h = std::sqrt(d.x * d.x + d.z * d.z);
  double sh = std::sqrt(SunDir.x * SunDir.x + SunDir.z * SunDir.z);
  if (h < 1e-9) return 0.0;
  double c = (d.x * SunDir.x + d.z * SunDir.z) / (h * sh);
  return std::pow(Clamp01(0.5 + 0.5 * c), 3.0);
}

// Heights (as sines of elevation) of the far and the near range at azimuth Az (radians, 0
// straight ahead). Whole turns of the noise circle keep the ranges seamless all round; behind
// the viewer they sink to a low band, so that a face turned to the viewer mirrors a clean
// horizon instead of a magnified, blurred ridge.
double Behind(double Az) { return SmoothStep(-0.6, 0.2, std::cos(Az)); }
double FarRidge(double Az) {
  double r = 1.0 - std::fabs(2.0 * Fbm(std::cos(Az) * 4.4 + 5.0, std::sin(Az) * 4.4, 5) - 1.0);
  return 0.012 + 0.16 * r * r * Behind(Az);
}
double NearRidge(double Az) {
  return 0.006 + 0.05 * Fbm(std::cos(Az) * 3.9 - 11.0, std::sin(Az) * 3.9 + 4.0, 4) *
                     (0.3 + 0.7 * Behind(Az));
}

Vec Sky(Vec d) {
  double up = Clamp01(d.y);
  Vec horizon = Mix(HorizonSky, WarmHaze, 0.75 * Sunward(d));
  Vec c = Mix(horizon, Zenith, std::pow(up, 0.55));
  // Clouds on a high plane; thinned towards the horizon, where they would only be a blur.
  if (d.y > 0.0) {
    double k = 1.0 / (d.y + 0.06);
    double px = d.x * k * 0.9, pz = d.z * k * 0.9;
    double f = Fbm(px + 3.0, pz * 1.6, 6);
    double cover = SmoothStep(0.52, 0.72, f) * SmoothStep(0.02, 0.25, d.y);
    double shade = 0.82 + 0.18 * SmoothStep(0.45, 0.85, Fbm(px * 2.0 - 4.0, pz * 3.0, 4));
    c = Mix(c, Vec{1.0, 1.0, 1.0} * shade, cover * 0.9);
  }
  double s = Dot(d, SunDir);
  if (s > 0.0) {
    c = c + SunColour *
                (0.55 * std::pow(s, 900.0) + 0.35 * std::pow(s, 60.0) + 0.10 * std::pow(s, 6.0));
    if (s > std::cos(2.2 * M_PI / 180.0)) c = Vec{1.0, 1.0, 1.0} * 1.5;
  }
  return c;
}

double Tile = 2.5;
double Fog = 0.06;

Vec Floor(Vec d) {
  // A tiled floor one unit below the eye, fading into the haze. Large tiles and a thick haze keep
  // the fine far-off pattern out of the reflections, where per-vertex texture coordinates would
  // turn it into zigzags.
  double k = -1.0 / d.y;
  // Half a tile across, so that no joint runs straight down the middle of the background.
  double px = d.x * k + Tile / 2, pz = d.z * k;
  double dist = k * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  int tx = static_cast<int>(std::floor(px / Tile)), tz = static_cast<int>(std::floor(pz / Tile));
  bool light = ((tx + tz) & 1) != 0;
  Vec tile = light ? Vec{0.40, 0.35, 0.29} : Vec{0.07, 0.09, 0.12};
  // Thin joints between the tiles catch a little light.
  double fx = px / Tile - tx, fz = pz / Tile - tz;
  double joint = std::min(std::min(fx, 1.0 - fx), std::min(fz, 1.0 - fz));
  if (joint < 0.015) tile = Vec{0.25, 0.25, 0.27};
  // Marble: cloudy variation and a few dark veins, so that even one tile mirrored up close has
  // something to show; then the sun's warmth on the floor.
  double cloud = Fbm(px * 0.7, pz * 0.7, 4);
  double vein =
      std::fabs(std::sin((px + 0.6 * pz) * 1.7 + 7.0 * Fbm(px * 0.45 + 3.0, pz * 0.45, 4)));
  tile = tile * (0.8 + 0.4 * cloud) * (1.0 - 0.25 * (1.0 - SmoothStep(0.0, 0.2, vein)));
  tile = tile * (Vec{0.9, 0.9, 0.9} + SunColour * (0.25 * Clamp01(SunDir.y)));
  double fog = 1.0 - std::exp(-dist * Fog);
  return Mix(tile, Mix(Haze, WarmHaze, 0.6 * Sunward(d)) * 0.85, fog);
}

Vec Environment(Vec d) {
  d = Normalize(d);
  double az = std::atan2(d.x, -d.z);
  double far = FarRidge(az), near = NearRidge(az);
  if (d.y >= 0.0 && d.y < near) {
    double t = d.y / near;
    Vec hill = Mix(Vec{0.16, 0.22, 0.19}, Vec{0.30, 0.37, 0.38}, t);
    return hill * (0.85 + 0.3 * Fbm(az * 40.0, d.y * 200.0, 3));
  }
  if (d.y >= 0.0 && d.y < far) {
    // Rough rock, hazier towards the foot of the range.
    double streak = Fbm(az * 70.0 + d.y * 40.0, d.y * 90.0, 5);
    Vec rock = Mix(Vec{0.56, 0.63, 0.72}, Vec{0.34, 0.40, 0.52}, SmoothStep(0.0, 0.09, d.y));
    rock = rock * (0.86 + 0.28 * streak);
    double snowLine = 0.115 + 0.025 * Fbm(az * 60.0, 3.0, 3) - 0.03 * (streak - 0.5);
    if (d.y > snowLine) rock = Mix(rock, Vec{0.95, 0.96, 0.99} * (0.85 + 0.2 * streak), 0.9);
    // The side facing the sun's azimuth a little brighter.
    double lit = 0.92 + 0.12 * std::cos(az - std::atan2(SunDir.x, -SunDir.z));
    return rock * lit;
  }
  if (d.y < 0.0) return Floor(d);
  return Sky(d);
}

// Box-filtered over a Grid x Grid pattern inside the pixel; a zero direction paints black.
template <typename DirAt>
std::vector<uint8_t> Paint(int Width, int Height, int Grid, DirAt dirAt) {
  std::vector<uint8_t> rgb(static_cast<size_t>(Width) * Height * 3);
  for (int j = 0; j < Height; ++j) {
    for (int i = 0; i < Width; ++i) {
      Vec sum = {0, 0, 0};
      for (int sj = 0; sj < Grid; ++sj)
        for (int si = 0; si < Grid; ++si) {
          Vec d = dirAt(i + (si + 0.5) / Grid, j + (sj + 0.5) / Grid);
          if (Dot(d, d) > 0.0) sum = sum + Environment(d);
        }
      sum = sum * (1.0 / (Grid * Grid));
      uint8_t* p = &rgb[(static_cast<size_t>(j) * Width + i) * 3];
      // A gentle gamma lift so the dark floor keeps some detail.
      p[0] = static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(sum.x), 0.9)));
      p[1] = static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(sum.y), 0.9)));
      p[2] = static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(sum.z), 0.9)));
    }
  }
  return rgb;
}

// The chrome ball: pixel (x, y) of the unit disc is the ball's normal seen from far away along
// +z; it mirrors the direction r = 2 (n . v) n - v, v = (0, 0, 1). This inverts OpenGL's sphere
// map generation, so the top of the picture is the sky. Outside the disc, which generation never
// reaches, each angle repeats a point just inside the rim, so filtering and mipmaps pull in no
// foreign colour.
Vec SphereMapDir(int Size, double px, double py) {
  double x = 2.0 * px / Size - 1.0, y = 1.0 - 2.0 * py / Size;
  double rr = x * x + y * y;
  if (rr > 1.0) {
    double s = 0.98 / std::sqrt(rr);
    x *= s;
    y *= s;
    rr = 0.98 * 0.98;
  }
  double nz = std::sqrt(1.0 - rr);
  return {2.0 * nz * x, 2.0 * nz * y, 2.0 * nz * nz - 1.0};
}

// The cube map: the direction GL looks up at (s, t) of face Face (+X, -X, +Y, -Y, +Z, -Z), as
// its cube map face selection table has it, the face's top row at t = 0. The demo's reflection
// vector is in eye space, where the world above is painted: +y up, -z straight ahead.
Vec CubeFaceDir(int Face, double S, double T) {
  const double Sc = 2.0 * S - 1.0, Tc = 2.0 * T - 1.0;
  switch (Face) {
    case 0: return {1.0, -Tc, -Sc};
    case 1: return {-1.0, -Tc, Sc};
    case 2: return {Sc, 1.0, Tc};
    case 3: return {Sc, -1.0, -Tc};
    case 4: return {Sc, -Tc, 1.0};
    default: return {-Sc, -Tc, -1.0};
  }
}

// The six faces in a horizontal cross, 4 x 3 faces of Side pixels (the empty cells black):
//           +Y
//   -X  +Z  +X  -Z
//           -Y
Vec CubeCrossDir(int Side, double Px, double Py, bool& Inside) {
  static const int Cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
  const int Column = static_cast<int>(Px) / Side, Row = static_cast<int>(Py) / Side;
  for (int Face = 0; Face < 6; ++Face)
    if (Cells[Face][0] == Column && Cells[Face][1] == Row) {
      Inside = true;
      return CubeFaceDir(Face, (Px - Column * Side) / Side, (Py - Row * Side) / Side);
    }
  Inside = false;
  return {0.0, 0.0, -1.0};
}

// The background: straight ahead with the demo's own 45-degree vertical field of view and the
// 1.33 : 1 shape of its background quad, squeezed into the texture.
Vec BackgroundDir(int Width, int Height, double px, double py) {
  const double half = std::tan(22.5 * M_PI / 180.0);
  double x = (2.0 * px / Width - 1.0) * half * 1.33, y = (1.0 - 2.0 * py / Height) * half;
  return {x, y, -1.0};
}

bool WriteJpeg(const std::string& Path, int Width, int Height, const std::vector<uint8_t>& Rgb) {
  FILE* f = std::fopen(Path.c_str(), "wb");
  if (!f) {
    std::perror(Path.c_str());
    return false;
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(Width);
  cinfo.image_height = static_cast<JDIMENSION>(Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&Rgb[static_cast<size_t>(cinfo.next_scanline) * Width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  bool ok = std::fclose(f) == 0;
  if (ok) std::printf("wrote %s (%d x %d)\n", Path.c_str(), Width, Height);
  return ok;
}

// --- The icon -----------------------------------------------------------------------------------

// One RGBA picture of Size x Size, top row first, alpha not premultiplied.
struct Picture {
  int Size;
  std::vector<uint8_t> Rgba;
};

uint8_t Channel(double v) {
  return static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(v), 0.9)));
}

// The chrome ball before the background on a tile with rounded corners, box-filtered over a
// Grid x Grid pattern inside each pixel. Coordinates u, v run from -1 to 1 across the tile, v up.
Picture PaintIcon(int Size, int Grid) {
  const double half = std::tan(22.5 * M_PI / 180.0);
  const double corner = 0.36, radius = 0.70, ballX = 0.0, ballY = 0.06;
  Picture pic{Size, std::vector<uint8_t>(static_cast<size_t>(Size) * Size * 4)};
  for (int j = 0; j < Size; ++j) {
    for (int i = 0; i < Size; ++i) {
      Vec sum = {0, 0, 0};
      int covered = 0;
      for (int sj = 0; sj < Grid; ++sj) {
        for (int si = 0; si < Grid; ++si) {
          double u = 2.0 * (i + (si + 0.5) / Grid) / Size - 1.0;
          double v = 1.0 - 2.0 * (j + (sj + 0.5) / Grid) / Size;
          // Inside the tile: the square less its rounded corners.
          double cu = std::max(0.0, std::fabs(u) - (1.0 - corner));
          double cv = std::max(0.0, std::fabs(v) - (1.0 - corner));
          if (cu * cu + cv * cv > corner * corner) continue;
          ++covered;
          double x = (u - ballX) / radius, y = (v - ballY) / radius, rr = x * x + y * y;
          Vec c;
          if (rr < 1.0) {
            // The ball mirrors the world (the sphere map's direction); a little darker at the
            // rim, where chrome turns away, so that its edge reads even at 16 pixels.
            double nz = std::sqrt(1.0 - rr);
            c = Environment({2.0 * nz * x, 2.0 * nz * y, 2.0 * nz * nz - 1.0}) *
                (0.72 + 0.28 * SmoothStep(0.0, 0.35, nz));
          } else {
            // The background straight ahead, the horizon a little below the middle, and the
            // ball's soft shadow on the floor.
            c = Environment({u * half, (v + 0.25) * half, -1.0});
            double sx = (u - ballX) / (radius * 1.05),
                   sy = (v - (ballY - radius * 0.98)) / (radius * 0.22);
            c = c * (1.0 - 0.55 * (1.0 - SmoothStep(0.4, 1.0, std::sqrt(sx * sx + sy * sy))));
          }
          sum = sum + c;
        }
      }
      uint8_t* p = &pic.Rgba[(static_cast<size_t>(j) * Size + i) * 4];
      if (covered == 0) continue;  // transparent black
      sum = sum * (1.0 / covered);
      p[0] = Channel(sum.x);
      p[1] = Channel(sum.y);
      p[2] = Channel(sum.z);
      p[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (Grid * Grid)));
    }
  }
  return pic;
}

void Put16(std::vector<uint8_t>& Out, uint32_t V) {
  Out.push_back(static_cast<uint8_t>(V));
  Out.push_back(static_cast<uint8_t>(V >> 8));
}
void Put32(std::vector<uint8_t>& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}
void Put32BigEndian(std::vector<uint8_t>& Out, uint32_t V) {
  for (int shift = 24; shift >= 0; shift -= 8) Out.push_back(static_cast<uint8_t>(V >> shift));
}

// An icon image as Windows stores it: a BITMAPINFOHEADER of twice the height, the B, G, R, A rows
// bottom row first, then the AND mask (1 bit a pixel, rows of whole 32-bit words; set where the
// picture is transparent) for programs that draw without alpha.
std::vector<uint8_t> IconBitmap(const Picture& Pic) {
  const int n = Pic.Size;
  const int maskStride = (n + 31) / 32 * 4;
  std::vector<uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(n));
  Put32(out, static_cast<uint32_t>(2 * n));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, static_cast<uint32_t>(n * n * 4 + maskStride * n));
  for (int k = 0; k < 4; ++k) Put32(out, 0);  // resolution, colours used and important
  for (int j = n - 1; j >= 0; --j)
    for (int i = 0; i < n; ++i) {
      const uint8_t* p = &Pic.Rgba[(static_cast<size_t>(j) * n + i) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  for (int j = n - 1; j >= 0; --j) {
    std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
    for (int i = 0; i < n; ++i)
      if (Pic.Rgba[(static_cast<size_t>(j) * n + i) * 4 + 3] == 0)
        row[i / 8] = static_cast<uint8_t>(row[i / 8] | (0x80 >> (i % 8)));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void PutChunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Data) {
  Put32BigEndian(Out, static_cast<uint32_t>(Data.size()));
  std::vector<uint8_t> body(Type, Type + 4);
  body.insert(body.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), body.begin(), body.end());
  Put32BigEndian(Out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The large image as a PNG (8-bit RGBA, no ancillary chunks), as Windows Vista and later take it
// inside an icon; each row with the Sub filter, which suits smooth pictures.
bool IconPng(const Picture& Pic, std::vector<uint8_t>& Out) {
  const int n = Pic.Size;
  std::vector<uint8_t> raw;
  for (int j = 0; j < n; ++j) {
    raw.push_back(1);  // Sub
    const uint8_t* row = &Pic.Rgba[static_cast<size_t>(j) * n * 4];
    for (int k = 0; k < n * 4; ++k)
      raw.push_back(static_cast<uint8_t>(row[k] - (k >= 4 ? row[k - 4] : 0)));
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedSize);
  Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32BigEndian(header, static_cast<uint32_t>(n));
  Put32BigEndian(header, static_cast<uint32_t>(n));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  PutChunk(Out, "IHDR", header);
  PutChunk(Out, "IDAT", packed);
  PutChunk(Out, "IEND", {});
  return true;
}

// The .ico file: its header, one directory entry per image (a width or height of 256 is
// written as 0), then the images in the same order.
bool WriteIcon(const std::string& Path) {
  struct Size {
    int Pixels, Grid;
  };
  const Size sizes[] = {{16, 8}, {32, 6}, {48, 5}, {256, 3}};
  std::vector<std::vector<uint8_t>> images;
  for (const Size& s : sizes) {
    Picture pic = PaintIcon(s.Pixels, s.Grid);
    std::vector<uint8_t> image;
    if (s.Pixels < 256) image = IconBitmap(pic);
    else if (!IconPng(pic, image)) return false;
    images.push_back(image);
  }
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t k = 0; k < images.size(); ++k) {
    uint8_t side = static_cast<uint8_t>(sizes[k].Pixels % 256);
    out.insert(out.end(), {side, side, 0, 0});  // width, height, no palette, reserved
    Put16(out, 1);                              // planes
    Put16(out, 32);                             // bits per pixel
    Put32(out, static_cast<uint32_t>(images[k].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(images[k].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  FILE* f = std::fopen(Path.c_str(), "wb");
  if (!f) {
    std::perror(Path.c_str());
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) std::printf("wrote %s (16, 32, 48 and 256 pixels)\n", Path.c_str());
  return ok;
}

// The cube map: a horizontal cross of six faces of 256 x 256.
bool WriteCubeCross(const std::string& Path) {
  const int FaceSide = 256;
  auto Cross = Paint(4 * FaceSide, 3 * FaceSide, 3, [&](double X, double Y) {
    bool Inside = false;
    const Vec D = CubeCrossDir(FaceSide, X, Y, Inside);
    return Inside ? D : Vec{0.0, 0.0, 0.0};
  });
  return WriteJpeg(Path, 4 * FaceSide, 3 * FaceSide, Cross);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--icon") return WriteIcon(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--cube") return WriteCubeCross(argv[2]) ? 0 : 1;
  std::string dir = argc > 1 ? argv[1] : ".";
  const int mapSize = 512, bgWidth = 1024, bgHeight = 512;
  auto map =
      Paint(mapSize, mapSize, 4, [&](double x, double y) { return SphereMapDir(mapSize, x, y); });
  auto bg = Paint(bgWidth, bgHeight, 3,
                  [&](double x, double y) { return BackgroundDir(bgWidth, bgHeight, x, y); });
  bool ok = WriteJpeg(dir + "/Reflect.jpg", mapSize, mapSize, map);
  ok = WriteCubeCross(dir + "/ReflectCube.jpg") && ok;
  ok = WriteJpeg(dir + "/BG.jpg", bgWidth, bgHeight, bg) && ok;
  ok = WriteIcon(dir + "/envmap.ico") && ok;
  return ok ? 0 : 1;
}
