// make_scene_images.cpp - paints the demo's pictures from one made-up world (sky, sun, clouds,
// a mountain range, a tiled floor): Reflect.jpg, the world as a chrome ball mirrors it (a sphere
// map), ReflectCube.jpg, the same world as a cube map (a horizontal cross of six faces, for the
// demo's C key), BG.jpg, the same world seen straight ahead, and envmap.ico, the Windows
// programs' icon: the chrome ball before the background, at 16, 32, 48 and 256 pixels.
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
Vec operator+(Vec A, Vec B) { return {A.x + B.x, A.y + B.y, A.z + B.z}; }
Vec operator*(Vec A, double S) { return {A.x * S, A.y * S, A.z * S}; }
Vec operator*(Vec A, Vec B) { return {A.x * B.x, A.y * B.y, A.z * B.z}; }
double Dot(Vec A, Vec B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
Vec Normalize(Vec A) { return A * (1.0 / std::sqrt(Dot(A, A))); }
Vec Mix(Vec A, Vec B, double T) { return A * (1.0 - T) + B * T; }
double Clamp01(double V) { return std::min(1.0, std::max(0.0, V)); }
double SmoothStep(double E0, double E1, double V) {
  double T = Clamp01((V - E0) / (E1 - E0));
  return T * T * (3.0 - 2.0 * T);
}

// Value noise on an integer lattice; the hash keeps the pictures the same on every run.
double Hash(int X, int Y) {
  uint32_t H = static_cast<uint32_t>(X) * 374761393u + static_cast<uint32_t>(Y) * 668265263u;
  H = (H ^ (H >> 13)) * 1274126177u;
  return static_cast<double>((H ^ (H >> 16)) & 0xFFFFFFu) / 16777215.0;
}
double Noise(double X, double Y) {
  double Fx = std::floor(X), Fy = std::floor(Y);
  int Ix = static_cast<int>(Fx), Iy = static_cast<int>(Fy);
  double U = X - Fx, V = Y - Fy;
  U = U * U * (3.0 - 2.0 * U);
  V = V * V * (3.0 - 2.0 * V);
  double A = Hash(Ix, Iy), B = Hash(Ix + 1, Iy), C = Hash(Ix, Iy + 1), D = Hash(Ix + 1, Iy + 1);
  return (A * (1 - U) + B * U) * (1 - V) + (C * (1 - U) + D * U) * V;
}
double Fbm(double X, double Y, int Octaves) {
  double Sum = 0.0, Amp = 0.5, Norm = 0.0;
  for (int I = 0; I < Octaves; ++I) {
    Sum += Amp * Noise(X, Y);
    Norm += Amp;
    X = X * 2.03 + 17.1;
    Y = Y * 2.03 - 9.7;
    Amp *= 0.5;
  }
  return Sum / Norm;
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
double Sunward(Vec D) {
  double H = std::sqrt(D.x * D.x + D.z * D.z);
  double Sh = std::sqrt(SunDir.x * SunDir.x + SunDir.z * SunDir.z);
  if (H < 1e-9) return 0.0;
  double C = (D.x * SunDir.x + D.z * SunDir.z) / (H * Sh);
  return std::pow(Clamp01(0.5 + 0.5 * C), 3.0);
}

// Heights (as sines of elevation) of the far and the near range at azimuth Az (radians, 0
// straight ahead). Whole turns of the noise circle keep the ranges seamless all round; behind
// the viewer they sink to a low band, so that a face turned to the viewer mirrors a clean
// horizon instead of a magnified, blurred ridge.
double Behind(double Az) { return SmoothStep(-0.6, 0.2, std::cos(Az)); }
double FarRidge(double Az) {
  double R = 1.0 - std::fabs(2.0 * Fbm(std::cos(Az) * 4.4 + 5.0, std::sin(Az) * 4.4, 5) - 1.0);
  return 0.012 + 0.16 * R * R * Behind(Az);
}
double NearRidge(double Az) {
  return 0.006 + 0.05 * Fbm(std::cos(Az) * 3.9 - 11.0, std::sin(Az) * 3.9 + 4.0, 4) *
                     (0.3 + 0.7 * Behind(Az));
}

Vec Sky(Vec D) {
  double Up = Clamp01(D.y);
  Vec Horizon = Mix(HorizonSky, WarmHaze, 0.75 * Sunward(D));
  Vec C = Mix(Horizon, Zenith, std::pow(Up, 0.55));
  // Clouds on a high plane; thinned towards the horizon, where they would only be a blur.
  if (D.y > 0.0) {
    double K = 1.0 / (D.y + 0.06);
    double Px = D.x * K * 0.9, Pz = D.z * K * 0.9;
    double F = Fbm(Px + 3.0, Pz * 1.6, 6);
    double Cover = SmoothStep(0.52, 0.72, F) * SmoothStep(0.02, 0.25, D.y);
    double Shade = 0.82 + 0.18 * SmoothStep(0.45, 0.85, Fbm(Px * 2.0 - 4.0, Pz * 3.0, 4));
    C = Mix(C, Vec{1.0, 1.0, 1.0} * Shade, Cover * 0.9);
  }
  double S = Dot(D, SunDir);
  if (S > 0.0) {
    C = C + SunColour *
                (0.55 * std::pow(S, 900.0) + 0.35 * std::pow(S, 60.0) + 0.10 * std::pow(S, 6.0));
    if (S > std::cos(2.2 * M_PI / 180.0)) C = Vec{1.0, 1.0, 1.0} * 1.5;
  }
  return C;
}

double Tile = 2.5;
double Fog = 0.06;

Vec Floor(Vec D) {
  // A tiled floor one unit below the eye, fading into the haze. Large tiles and a thick haze keep
  // the fine far-off pattern out of the reflections, where per-vertex texture coordinates would
  // turn it into zigzags.
  double K = -1.0 / D.y;
  // Half a tile across, so that no joint runs straight down the middle of the background.
  double Px = D.x * K + Tile / 2, Pz = D.z * K;
  double Dist = K * std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
  int Tx = static_cast<int>(std::floor(Px / Tile)), Tz = static_cast<int>(std::floor(Pz / Tile));
  bool Light = ((Tx + Tz) & 1) != 0;
  Vec TileColour = Light ? Vec{0.40, 0.35, 0.29} : Vec{0.07, 0.09, 0.12};
  // Thin joints between the tiles catch a little light.
  double Fx = Px / Tile - Tx, Fz = Pz / Tile - Tz;
  double Joint = std::min(std::min(Fx, 1.0 - Fx), std::min(Fz, 1.0 - Fz));
  if (Joint < 0.015) TileColour = Vec{0.25, 0.25, 0.27};
  // Marble: cloudy variation and a few dark veins, so that even one tile mirrored up close has
  // something to show; then the sun's warmth on the floor.
  double Cloud = Fbm(Px * 0.7, Pz * 0.7, 4);
  double Vein =
      std::fabs(std::sin((Px + 0.6 * Pz) * 1.7 + 7.0 * Fbm(Px * 0.45 + 3.0, Pz * 0.45, 4)));
  TileColour = TileColour * (0.8 + 0.4 * Cloud) * (1.0 - 0.25 * (1.0 - SmoothStep(0.0, 0.2, Vein)));
  TileColour = TileColour * (Vec{0.9, 0.9, 0.9} + SunColour * (0.25 * Clamp01(SunDir.y)));
  double FogAmount = 1.0 - std::exp(-Dist * Fog);
  return Mix(TileColour, Mix(Haze, WarmHaze, 0.6 * Sunward(D)) * 0.85, FogAmount);
}

Vec Environment(Vec D) {
  D = Normalize(D);
  double Az = std::atan2(D.x, -D.z);
  double Far = FarRidge(Az), Near = NearRidge(Az);
  if (D.y >= 0.0 && D.y < Near) {
    double T = D.y / Near;
    Vec Hill = Mix(Vec{0.16, 0.22, 0.19}, Vec{0.30, 0.37, 0.38}, T);
    return Hill * (0.85 + 0.3 * Fbm(Az * 40.0, D.y * 200.0, 3));
  }
  if (D.y >= 0.0 && D.y < Far) {
    // Rough rock, hazier towards the foot of the range.
    double Streak = Fbm(Az * 70.0 + D.y * 40.0, D.y * 90.0, 5);
    Vec Rock = Mix(Vec{0.56, 0.63, 0.72}, Vec{0.34, 0.40, 0.52}, SmoothStep(0.0, 0.09, D.y));
    Rock = Rock * (0.86 + 0.28 * Streak);
    double SnowLine = 0.115 + 0.025 * Fbm(Az * 60.0, 3.0, 3) - 0.03 * (Streak - 0.5);
    if (D.y > SnowLine) Rock = Mix(Rock, Vec{0.95, 0.96, 0.99} * (0.85 + 0.2 * Streak), 0.9);
    // The side facing the sun's azimuth a little brighter.
    double Lit = 0.92 + 0.12 * std::cos(Az - std::atan2(SunDir.x, -SunDir.z));
    return Rock * Lit;
  }
  if (D.y < 0.0) return Floor(D);
  return Sky(D);
}

// Box-filtered over a Grid x Grid pattern inside the pixel; a zero direction paints black.
template <typename DirAt>
std::vector<uint8_t> Paint(int Width, int Height, int Grid, DirAt dirAt) {
  std::vector<uint8_t> Rgb(static_cast<size_t>(Width) * Height * 3);
  for (int J = 0; J < Height; ++J) {
    for (int I = 0; I < Width; ++I) {
      Vec Sum = {0, 0, 0};
      for (int Sj = 0; Sj < Grid; ++Sj)
        for (int Si = 0; Si < Grid; ++Si) {
          Vec D = dirAt(I + (Si + 0.5) / Grid, J + (Sj + 0.5) / Grid);
          if (Dot(D, D) > 0.0) Sum = Sum + Environment(D);
        }
      Sum = Sum * (1.0 / (Grid * Grid));
      uint8_t* P = &Rgb[(static_cast<size_t>(J) * Width + I) * 3];
      // A gentle gamma lift so the dark floor keeps some detail.
      P[0] = static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(Sum.x), 0.9)));
      P[1] = static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(Sum.y), 0.9)));
      P[2] = static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(Sum.z), 0.9)));
    }
  }
  return Rgb;
}

// The chrome ball: pixel (x, y) of the unit disc is the ball's normal seen from far away along
// +z; it mirrors the direction r = 2 (n . v) n - v, v = (0, 0, 1). This inverts OpenGL's sphere
// map generation, so the top of the picture is the sky. Outside the disc, which generation never
// reaches, each angle repeats a point just inside the rim, so filtering and mipmaps pull in no
// foreign colour.
Vec SphereMapDir(int Size, double Px, double Py) {
  double X = 2.0 * Px / Size - 1.0, Y = 1.0 - 2.0 * Py / Size;
  double Rr = X * X + Y * Y;
  if (Rr > 1.0) {
    double S = 0.98 / std::sqrt(Rr);
    X *= S;
    Y *= S;
    Rr = 0.98 * 0.98;
  }
  double Nz = std::sqrt(1.0 - Rr);
  return {2.0 * Nz * X, 2.0 * Nz * Y, 2.0 * Nz * Nz - 1.0};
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
Vec BackgroundDir(int Width, int Height, double Px, double Py) {
  const double Half = std::tan(22.5 * M_PI / 180.0);
  double X = (2.0 * Px / Width - 1.0) * Half * 1.33, Y = (1.0 - 2.0 * Py / Height) * Half;
  return {X, Y, -1.0};
}

bool WriteJpeg(const std::string& Path, int Width, int Height, const std::vector<uint8_t>& Rgb) {
  FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) {
    std::perror(Path.c_str());
    return false;
  }
  jpeg_compress_struct Cinfo;
  jpeg_error_mgr Jerr;
  Cinfo.err = jpeg_std_error(&Jerr);
  jpeg_create_compress(&Cinfo);
  jpeg_stdio_dest(&Cinfo, F);
  Cinfo.image_width = static_cast<JDIMENSION>(Width);
  Cinfo.image_height = static_cast<JDIMENSION>(Height);
  Cinfo.input_components = 3;
  Cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Cinfo);
  jpeg_set_quality(&Cinfo, 90, TRUE);
  Cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&Cinfo, TRUE);
  while (Cinfo.next_scanline < Cinfo.image_height) {
    JSAMPROW Row = const_cast<JSAMPROW>(&Rgb[static_cast<size_t>(Cinfo.next_scanline) * Width * 3]);
    jpeg_write_scanlines(&Cinfo, &Row, 1);
  }
  jpeg_finish_compress(&Cinfo);
  jpeg_destroy_compress(&Cinfo);
  bool Ok = std::fclose(F) == 0;
  if (Ok) std::printf("wrote %s (%d x %d)\n", Path.c_str(), Width, Height);
  return Ok;
}

// --- The icon -----------------------------------------------------------------------------------

// One RGBA picture of Size x Size, top row first, alpha not premultiplied.
struct Picture {
  int Size;
  std::vector<uint8_t> Rgba;
};

uint8_t Channel(double V) {
  return static_cast<uint8_t>(std::lround(255.0 * std::pow(Clamp01(V), 0.9)));
}

// The chrome ball before the background on a tile with rounded corners, box-filtered over a
// Grid x Grid pattern inside each pixel. Coordinates u, v run from -1 to 1 across the tile, v up.
Picture PaintIcon(int Size, int Grid) {
  const double Half = std::tan(22.5 * M_PI / 180.0);
  const double Corner = 0.36, Radius = 0.70, BallX = 0.0, BallY = 0.06;
  Picture Pic{Size, std::vector<uint8_t>(static_cast<size_t>(Size) * Size * 4)};
  for (int J = 0; J < Size; ++J) {
    for (int I = 0; I < Size; ++I) {
      Vec Sum = {0, 0, 0};
      int Covered = 0;
      for (int Sj = 0; Sj < Grid; ++Sj) {
        for (int Si = 0; Si < Grid; ++Si) {
          double U = 2.0 * (I + (Si + 0.5) / Grid) / Size - 1.0;
          double V = 1.0 - 2.0 * (J + (Sj + 0.5) / Grid) / Size;
          // Inside the tile: the square less its rounded corners.
          double Cu = std::max(0.0, std::fabs(U) - (1.0 - Corner));
          double Cv = std::max(0.0, std::fabs(V) - (1.0 - Corner));
          if (Cu * Cu + Cv * Cv > Corner * Corner) continue;
          ++Covered;
          double X = (U - BallX) / Radius, Y = (V - BallY) / Radius, Rr = X * X + Y * Y;
          Vec C;
          if (Rr < 1.0) {
            // The ball mirrors the world (the sphere map's direction); a little darker at the
            // rim, where chrome turns away, so that its edge reads even at 16 pixels.
            double Nz = std::sqrt(1.0 - Rr);
            C = Environment({2.0 * Nz * X, 2.0 * Nz * Y, 2.0 * Nz * Nz - 1.0}) *
                (0.72 + 0.28 * SmoothStep(0.0, 0.35, Nz));
          } else {
            // The background straight ahead, the horizon a little below the middle, and the
            // ball's soft shadow on the floor.
            C = Environment({U * Half, (V + 0.25) * Half, -1.0});
            double Sx = (U - BallX) / (Radius * 1.05),
                   Sy = (V - (BallY - Radius * 0.98)) / (Radius * 0.22);
            C = C * (1.0 - 0.55 * (1.0 - SmoothStep(0.4, 1.0, std::sqrt(Sx * Sx + Sy * Sy))));
          }
          Sum = Sum + C;
        }
      }
      uint8_t* P = &Pic.Rgba[(static_cast<size_t>(J) * Size + I) * 4];
      if (Covered == 0) continue;  // transparent black
      Sum = Sum * (1.0 / Covered);
      P[0] = Channel(Sum.x);
      P[1] = Channel(Sum.y);
      P[2] = Channel(Sum.z);
      P[3] = static_cast<uint8_t>(std::lround(255.0 * Covered / (Grid * Grid)));
    }
  }
  return Pic;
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
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(static_cast<uint8_t>(V >> Shift));
}

// An icon image as Windows stores it: a BITMAPINFOHEADER of twice the height, the B, G, R, A rows
// bottom row first, then the AND mask (1 bit a pixel, rows of whole 32-bit words; set where the
// picture is transparent) for programs that draw without alpha.
std::vector<uint8_t> IconBitmap(const Picture& Pic) {
  const int N = Pic.Size;
  const int MaskStride = (N + 31) / 32 * 4;
  std::vector<uint8_t> Out;
  Put32(Out, 40);
  Put32(Out, static_cast<uint32_t>(N));
  Put32(Out, static_cast<uint32_t>(2 * N));
  Put16(Out, 1);   // planes
  Put16(Out, 32);  // bits per pixel
  Put32(Out, 0);   // BI_RGB
  Put32(Out, static_cast<uint32_t>(N * N * 4 + MaskStride * N));
  for (int K = 0; K < 4; ++K) Put32(Out, 0);  // resolution, colours used and important
  for (int J = N - 1; J >= 0; --J)
    for (int I = 0; I < N; ++I) {
      const uint8_t* P = &Pic.Rgba[(static_cast<size_t>(J) * N + I) * 4];
      Out.insert(Out.end(), {P[2], P[1], P[0], P[3]});
    }
  for (int J = N - 1; J >= 0; --J) {
    std::vector<uint8_t> Row(static_cast<size_t>(MaskStride), 0);
    for (int I = 0; I < N; ++I)
      if (Pic.Rgba[(static_cast<size_t>(J) * N + I) * 4 + 3] == 0)
        Row[I / 8] = static_cast<uint8_t>(Row[I / 8] | (0x80 >> (I % 8)));
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return Out;
}

void PutChunk(std::vector<uint8_t>& Out, const char* Type, const std::vector<uint8_t>& Data) {
  Put32BigEndian(Out, static_cast<uint32_t>(Data.size()));
  std::vector<uint8_t> Body(Type, Type + 4);
  Body.insert(Body.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), Body.begin(), Body.end());
  Put32BigEndian(Out, static_cast<uint32_t>(crc32(0, Body.data(), static_cast<uInt>(Body.size()))));
}

// The large image as a PNG (8-bit RGBA, no ancillary chunks), as Windows Vista and later take it
// inside an icon; each row with the Sub filter, which suits smooth pictures.
bool IconPng(const Picture& Pic, std::vector<uint8_t>& Out) {
  const int N = Pic.Size;
  std::vector<uint8_t> Raw;
  for (int J = 0; J < N; ++J) {
    Raw.push_back(1);  // Sub
    const uint8_t* Row = &Pic.Rgba[static_cast<size_t>(J) * N * 4];
    for (int K = 0; K < N * 4; ++K)
      Raw.push_back(static_cast<uint8_t>(Row[K] - (K >= 4 ? Row[K - 4] : 0)));
  }
  uLongf PackedSize = compressBound(static_cast<uLong>(Raw.size()));
  std::vector<uint8_t> Packed(PackedSize);
  if (compress2(Packed.data(), &PackedSize, Raw.data(), static_cast<uLong>(Raw.size()), 9) != Z_OK)
    return false;
  Packed.resize(PackedSize);
  Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> Header;
  Put32BigEndian(Header, static_cast<uint32_t>(N));
  Put32BigEndian(Header, static_cast<uint32_t>(N));
  Header.insert(Header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  PutChunk(Out, "IHDR", Header);
  PutChunk(Out, "IDAT", Packed);
  PutChunk(Out, "IEND", {});
  return true;
}

// The .ico file: its header, one directory entry per image (a width or height of 256 is
// written as 0), then the images in the same order.
bool WriteIcon(const std::string& Path) {
  struct Size {
    int Pixels, Grid;
  };
  const Size Sizes[] = {{16, 8}, {32, 6}, {48, 5}, {256, 3}};
  std::vector<std::vector<uint8_t>> Images;
  for (const Size& S : Sizes) {
    Picture Pic = PaintIcon(S.Pixels, S.Grid);
    std::vector<uint8_t> Image;
    if (S.Pixels < 256) Image = IconBitmap(Pic);
    else if (!IconPng(Pic, Image)) return false;
    Images.push_back(Image);
  }
  std::vector<uint8_t> Out;
  Put16(Out, 0);
  Put16(Out, 1);  // an icon, not a cursor
  Put16(Out, static_cast<uint32_t>(Images.size()));
  uint32_t Offset = static_cast<uint32_t>(6 + 16 * Images.size());
  for (size_t K = 0; K < Images.size(); ++K) {
    uint8_t Side = static_cast<uint8_t>(Sizes[K].Pixels % 256);
    Out.insert(Out.end(), {Side, Side, 0, 0});  // width, height, no palette, reserved
    Put16(Out, 1);                              // planes
    Put16(Out, 32);                             // bits per pixel
    Put32(Out, static_cast<uint32_t>(Images[K].size()));
    Put32(Out, Offset);
    Offset += static_cast<uint32_t>(Images[K].size());
  }
  for (const auto& Image : Images) Out.insert(Out.end(), Image.begin(), Image.end());
  FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) {
    std::perror(Path.c_str());
    return false;
  }
  bool Ok = std::fwrite(Out.data(), 1, Out.size(), F) == Out.size();
  Ok = std::fclose(F) == 0 && Ok;
  if (Ok) std::printf("wrote %s (16, 32, 48 and 256 pixels)\n", Path.c_str());
  return Ok;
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
  std::string Dir = argc > 1 ? argv[1] : ".";
  const int MapSize = 512, BgWidth = 1024, BgHeight = 512;
  auto Map =
      Paint(MapSize, MapSize, 4, [&](double X, double Y) { return SphereMapDir(MapSize, X, Y); });
  auto Bg = Paint(BgWidth, BgHeight, 3,
                  [&](double X, double Y) { return BackgroundDir(BgWidth, BgHeight, X, Y); });
  bool Ok = WriteJpeg(Dir + "/Reflect.jpg", MapSize, MapSize, Map);
  Ok = WriteCubeCross(Dir + "/ReflectCube.jpg") && Ok;
  Ok = WriteJpeg(Dir + "/BG.jpg", BgWidth, BgHeight, Bg) && Ok;
  Ok = WriteIcon(Dir + "/envmap.ico") && Ok;
  return Ok ? 0 : 1;
}
